# Build settings: the service host here; the update public key
# (CORVELLA_UPDATE_PUBKEY), the checks of both and the two build variants
# (product, e2e) are in config/CMakeLists.txt.
set(CORVELLA_SERVICE_HOST "corvella.example.com" CACHE STRING
    "Host name of the Corvella service (console, download page, updates)")

# Build settings: the service host and the update public key. Filled in and
# validated by config/; placeholders until then.
set(CORVELLA_SERVICE_HOST "corvella.example.com" CACHE STRING
    "Host name of the Corvella service (console, download page, updates)")

#!/usr/bin/env bash
# Renders the pictures of the product from the one artwork, icons/logo.svg:
#   bootstrap/logo.png        the boot page's logo, 512 x 512, transparent
#   icons/32x32.png, 128x128.png, 128x128@2x.png, icon.icns, icon.ico
#                             the application icons: the logo on a white tile
# (The default window icon has its own script, icons/render-window-icon.sh.)
# Run it after changing the artwork and commit the results; the build only
# embeds them. Needs rsvg-convert (librsvg2-bin), ImageMagick and png2icns
# (icnsutils).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
art=$root/icons/logo.svg
# ImageMagick's own binary: a `convert` earlier on PATH may be something else.
magick=/usr/bin/convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rsvg-convert --width 512 --height 512 "$art" --output "$root/bootstrap/logo.png"

# The application icon at one size: the default window icon's drawing (the
# logo on a white tile with rounded corners, icons/window-icon.svg) scaled up.
tile() {
  rsvg-convert --width "$1" --height "$1" "$root/icons/window-icon.svg" --output "$2"
}

tile 32 "$root/icons/32x32.png"
tile 128 "$root/icons/128x128.png"
tile 256 "$root/icons/128x128@2x.png"

for size in 16 32 48 64 128 256 512; do
  tile "$size" "$work/tile-$size.png"
done
png2icns "$root/icons/icon.icns" "$work"/tile-{16,32,128,256,512}.png > /dev/null
"$magick" "$work"/tile-{16,32,48,64,128,256}.png "$root/icons/icon.ico"

#!/usr/bin/env bash
# Renders every picture of the product from the one artwork, icons/logo.svg:
#   bootstrap/logo.png        the boot page's logo, 512 x 512, transparent
#   icons/32x32.png, 128x128.png, 128x128@2x.png, icon.icns, icon.ico
#                             the application icons: the logo on a white tile
#   icons/window-icon.rgba    the default window icon, 32 x 32 straight RGBA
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

# The application icon at one size: a white tile with rounded, anti-aliased
# corners filling the square, the artwork enlarged a little on it.
tile() {
  local size=$1 out=$2
  local radius=$((size * 22 / 100)) art_size=$((size * 125 / 100))
  rsvg-convert --width "$art_size" --height "$art_size" "$art" --output "$work/art.png"
  "$magick" -size "${size}x${size}" xc:none -fill white \
    -draw "roundrectangle 0,0 $((size - 1)),$((size - 1)) $radius,$radius" \
    \( "$work/art.png" -gravity center -crop "${size}x${size}+0+0" +repage \) \
    -gravity center -composite -define png:exclude-chunks=date,time "PNG32:$out"
}

tile 32 "$root/icons/32x32.png"
tile 128 "$root/icons/128x128.png"
tile 256 "$root/icons/128x128@2x.png"

for size in 16 32 48 64 128 256 512; do
  tile "$size" "$work/tile-$size.png"
done
png2icns "$root/icons/icon.icns" "$work"/tile-{16,32,128,256,512}.png > /dev/null
"$magick" "$work"/tile-{16,32,48,64,128,256}.png "$root/icons/icon.ico"

# Raw rows, top to bottom, straight alpha: 32 * 32 * 4 = 4096 bytes.
"$magick" "$root/icons/32x32.png" -depth 8 "RGBA:$root/icons/window-icon.rgba"

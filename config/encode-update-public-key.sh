#!/bin/sh
# Turns a minisign public-key file (from `minisign -G`) into the form the
# updater settings carry: the Base64 text of a two-line file whose comment
# line is "untrusted comment: minisign public key: <key id>" and whose second
# line is the key itself, each of 56 characters and ended by a line feed.
#
#   config/encode-update-public-key.sh minisign.pub > config/update-public-key.txt
set -eu
pub=${1:?usage: $0 <minisign public-key file>}
key_line=$(sed -n 2p "$pub")
key_id=$(sed -n 1p "$pub" | awk '{print $NF}')
printf 'untrusted comment: minisign public key: %s\n%s\n' "$key_id" "$key_line" | base64 -w0

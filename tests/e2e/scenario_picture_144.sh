# e2e.picture with the prefix at 144 DPI: 100 % is still one video pixel a
# pixel, and every window size and figure the same.
e2e_dpi=144
. "$(dirname "$0")/scenario_picture.sh"

# The Windows Installer package, end to end under Wine: scripts/package
# builds it from this build's tolvik.exe; msiexec installs it per machine
# (files, Start-menu shortcut, Add/Remove Programs, "Open with" keys without
# taking over a type's default program); the stored "Open with" command
# starts the installed player, which plays the clip, and a second "Open
# with" hands its clip to it; a newer package replaces the installed one,
# also while the program runs (the file is replaced at the next start of
# the system); the same package again changes nothing; an older one and a
# target that cannot be written are refused with nothing installed; and
# uninstalling leaves no file and no key of ours.
export LC_ALL=C.UTF-8
. "$(dirname "$0")/driver.sh"
e2e_begin installer
# Wine's menu builder would copy the Start-menu shortcut into the Unix
# desktop's menus, outside the prefix.
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
scratch=$(e2e_scratch)
root=$(cd "$(dirname "$0")/../.." && pwd)

version=$(sed -n 's/^#define TOLVIK_VERSION_TEXT "\(.*\)"$/\1/p' "$tolvik_build/generated/version.h")
IFS=. read -r major minor patch <<<"$version"
newer="$major.$minor.$((patch + 1))"
packages="$scratch/packages"
"$root/scripts/package" --from "$tolvik_build" --out "$packages" >"$e2e_dir/package.log" 2>&1 ||
  e2e_fail "scripts/package failed: $(tail -n 5 "$e2e_dir/package.log")"
# The newer release's exe differs from this one, as a real one would: the
# same program with bytes after its image, which the loader ignores.
mkdir -p "$scratch/newer-build"
cp "$tolvik_build/tolvik.exe" "$scratch/newer-build/tolvik.exe"
printf 'newer release %s' "$newer" >>"$scratch/newer-build/tolvik.exe"
"$root/scripts/package" --from "$scratch/newer-build" --out "$packages" --version "$newer" >>"$e2e_dir/package.log" 2>&1 ||
  e2e_fail "scripts/package --version $newer failed: $(tail -n 5 "$e2e_dir/package.log")"
msi=$(e2e_winpath "$packages/tolvik-$version-x64.msi")
newer_msi=$(e2e_winpath "$packages/tolvik-$newer-x64.msi")
[ -f "$packages/tolvik-$version-x64.zip" ] || e2e_fail "no portable zip"
[ "$(unzip -Z1 "$packages/tolvik-$version-x64.zip" | sort | tr '\n' ' ')" = "README.md tolvik.exe " ] ||
  e2e_fail "the zip holds $(unzip -Z1 "$packages/tolvik-$version-x64.zip" | tr '\n' ' ')"

drive_c="$WINEPREFIX/drive_c"
installed="$drive_c/Program Files/tolvik"
types=$(grep -v '^[[:space:]]*$' "$root/resources/open_with_types.txt")
classes='HKEY_LOCAL_MACHINE\Software\Classes'

# msiexec's Windows exit code (Wine gives the Unix status, its low byte) and
# its log, which the failure message quotes.
msi_status=0
msiexec() {
  local log="$e2e_dir/msiexec-$1.log"
  shift
  msi_status=0
  wine msiexec "$@" /qn /l*v "$(e2e_winpath "$log")" </dev/null >/dev/null 2>&1 || msi_status=$?
}
expect_status() {  # what, status (mod 256), Windows code
  [ "$msi_status" = "$(($3 % 256))" ] || e2e_fail "$1: msiexec ended with $msi_status, not $3 ($(($3 % 256)))"
}

# The registry as text: HKLM\Software and HKCU\Software.
export_registry() {
  local hive
  : >"$e2e_dir/$1.reg.txt"
  for hive in 'HKLM\Software' 'HKCU\Software'; do
    wine reg export "$hive" "$(e2e_winpath "$scratch/export.reg")" /y </dev/null >/dev/null 2>&1 ||
      e2e_fail "reg export $hive failed"
    iconv -f UTF-16 -t UTF-8 "$scratch/export.reg" | tr -d '\r' >>"$e2e_dir/$1.reg.txt"
  done
}
# The lines of a key's section in an export (its values).
key_values() {
  KEY="[$2]" awk 'tolower($0) == tolower(ENVIRON["KEY"]) { on = 1; next } /^\[/ { on = 0 } on && NF' "$e2e_dir/$1.reg.txt"
}
has_key() { grep -qixF "[$2]" "$e2e_dir/$1.reg.txt"; }
expect_value() {  # export, key, value line as exported
  key_values "$1" "$2" | grep -qxF -- "$3" || e2e_fail "no $3 under $2 (it has: $(key_values "$1" "$2" | tr '\n' ' '))"
}
# The keys Windows Installer makes for itself the first time it installs
# anything and keeps, empty, after the last product goes.
bookkeeping='^> \[HKEY_LOCAL_MACHINE\\Software\\(Classes\\Installer|Microsoft\\Windows\\CurrentVersion\\Installer)(\\(Features|Products|UpgradeCodes|UserData|S-1-5-18|Components))*\]$'
# Each value line of an export with its key, sorted.
qualified() {
  awk '/^\[/ { key = $0; print; next } /^  / { next } NF { print key "|" $0 }' "$e2e_dir/$1.reg.txt" | sort -u
}
# The product, component and upgrade codes an export has that the first
# one had not, in Windows Installer's packed form (keys under Installer).
new_codes() {
  qualified "$2" | comm -23 - <(qualified "$1") |
    sed -n 's/^\[HKEY_LOCAL_MACHINE\\Software\\.*Installer\\.*\\\([0-9A-F]\{32\}\)\]$/\1/p' | sort -u
}
# The lines of an export that are about tolvik or name one of the codes,
# but for the product's source list (Wine's msi adds the package's folder
# to it once more each time it runs).
lines_of_ours() {
  awk '/^\[/ { skip = /\\SourceList(\\|\])/ } !skip' "$e2e_dir/$1.reg.txt" |
    awk '/^\[/ { key = $0; print; next } /^  / { next } NF { print key "|" $0 }' |
    grep -iF -f <(printf 'tolvik\n%s\n' "$2") | sort -u || true
}
files_of_prefix() { (cd "$drive_c" && find . -path ./users/root/Temp -prune -o -path ./windows/temp -prune -o -print | sort); }
shortcut() { find "$drive_c/ProgramData/Microsoft/Windows/Start Menu" "$drive_c/users" -iname 'tolvik.lnk' 2>/dev/null; }
uninstall_entries() {
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s </dev/null 2>/dev/null | tr -d '\r' |
    awk '/^HKEY/ { key = $0 } /^ +DisplayName +REG_SZ +tolvik$/ { print key }'
}
uninstall_value() {
  wine reg query "$1" /v "$2" </dev/null 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
expect_installed() {  # version, the exe the installed one must equal
  local entries
  entries=$(uninstall_entries)
  [ "$(echo "$entries" | grep -c .)" = 1 ] || e2e_fail "Add/Remove Programs has $(echo "$entries" | grep -c .) tolvik entries"
  [ "$(uninstall_value "$entries" DisplayVersion)" = "$1" ] ||
    e2e_fail "the entry's version is '$(uninstall_value "$entries" DisplayVersion)', not $1"
  [ "$(uninstall_value "$entries" Publisher)" = "The tolvik developers" ] || e2e_fail "the entry has no publisher"
  cmp -s "$2" "$installed/tolvik.exe" || e2e_fail "the installed tolvik.exe is not $2"
  cmp -s "$root/README.md" "$installed/README.md" || e2e_fail "the installed README.md is not the tree's"
  [ -n "$(shortcut)" ] || e2e_fail "no Start-menu shortcut"
}

export_registry before
files_of_prefix >"$e2e_dir/files-before.txt"
[ -z "$(uninstall_entries)" ] || e2e_fail "tolvik is installed before the test installs it"

# A target that cannot be written (even root cannot make a folder in /proc):
# refused, and nothing of ours is left.
msiexec read_only /i "$msi" 'INSTALLDIR=Z:\proc\tolvik'
expect_status "installing into a folder that cannot be made" "$msi_status" 1603
export_registry read_only
[ -z "$(uninstall_entries)" ] || e2e_fail "a failed install left an Add/Remove Programs entry"
! grep -qi tolvik "$e2e_dir/read_only.reg.txt" || e2e_fail "a failed install left $(grep -i tolvik "$e2e_dir/read_only.reg.txt" | head -n 3)"
# Wine's rollback leaves the component keys of Windows Installer's own
# book-keeping, empty; nothing else may differ.
leftover=$(diff "$e2e_dir/before.reg.txt" "$e2e_dir/read_only.reg.txt" | grep -E '^[<>] .' |
  grep -vE "$bookkeeping" |
  grep -vE '^> \[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Components\\[0-9A-F]{32}\]$' || true)
[ -z "$leftover" ] || e2e_fail "a failed install changed the registry: $(echo "$leftover" | head -n 5)"
[ -z "$(shortcut)" ] || e2e_fail "a failed install left a shortcut"
[ ! -e "$installed" ] || e2e_fail "a failed install left $installed"

# Installed.
msiexec install /i "$msi"
expect_status "installing" "$msi_status" 0
expect_installed "$version" "$tolvik_build/tolvik.exe"
export_registry installed
app_paths='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\App Paths\tolvik.exe'
expect_value installed "$app_paths" '@="C:\\Program Files\\tolvik\\tolvik.exe"'
expect_value installed "$app_paths" '"Path"="C:\\Program Files\\tolvik\\"'
command='@="\"C:\\Program Files\\tolvik\\tolvik.exe\" \"%1\""'
expect_value installed "$classes\\Applications\\tolvik.exe\\shell\\open\\command" "$command"
expect_value installed "$classes\\tolvik.media\\shell\\open\\command" "$command"
for t in $types; do
  expect_value installed "$classes\\Applications\\tolvik.exe\\SupportedTypes" "\"$t\"=\"\""
  expect_value installed "$classes\\$t\\OpenWithProgids" '"tolvik.media"=""'
  # The type's own program stays what it was.
  [ "$(key_values before "$classes\\$t" | grep '^@=' || true)" = "$(key_values installed "$classes\\$t" | grep '^@=' || true)" ] ||
    e2e_fail "installing changed the default program of $t"
done
product_icon=$(wine reg query 'HKLM\Software\Classes\Installer\Products' /s </dev/null 2>/dev/null | tr -d '\r' |
  sed -n 's/^ *ProductIcon *REG_SZ *//p' | grep -i 'tolvik.ico$' || true)
[ -n "$product_icon" ] || e2e_fail "Add/Remove Programs has no icon for tolvik"

# "Open with" through the stored command, a clip whose name has blanks, an
# apostrophe and letters outside ASCII.
mkdir -p "$scratch/it's my clips"
named="$scratch/it's my clips/clip été 映画 one.avi"
cp "$TOLVIK_TEST_MEDIA/track_b.avi" "$named"
open_with() { wine "$tolvik_build/tests/open_with.exe" 'Applications\tolvik.exe' "$1" </dev/null; }
open_with "$(e2e_winpath "$named")" >"$e2e_dir/player.log" 2>&1 &
e2e_player_pid=$!
e2e_pids+=($e2e_player_pid)
e2e_window=$(e2e_wait_player_window)
e2e_wait_drawn
e2e_focus
grep -qxF 'image: C:\Program Files\tolvik\tolvik.exe' <(tr -d '\r' <"$e2e_dir/player.log") ||
  e2e_fail "the command did not start the installed program: $(head -n 2 "$e2e_dir/player.log")"
e2e_expect_playing 0 "clip été 映画 one.avi" "the opened clip"
e2e_geometry
e2e_wait_picture opened "the opened clip does not show" 5 "$((e2e_w / 2)) $((e2e_h / 2)) 0 255 0 60" >/dev/null

# A second "Open with" while it plays: the running one takes the clip.
n=$(e2e_trace_lines)
status=0
timeout 30 wine "$tolvik_build/tests/open_with.exe" 'Applications\tolvik.exe' "$(e2e_winpath "$TOLVIK_TEST_MEDIA/track_c.avi")" \
  </dev/null >"$e2e_dir/second.log" 2>&1 || status=$?
[ "$status" = 0 ] || e2e_fail "the second \"Open with\" ended with $status"
e2e_wait_trace "Handed 1 media to the running tolvik" 5 "$n"
e2e_expect_window_name track_c.avi
e2e_wait_picture handed "the handed clip does not show" 5 "$((e2e_w / 2)) $((e2e_h / 2)) 0 0 255 60" >/dev/null

# A newer version while the program runs: installed, its exe waiting for
# the system's next start (Windows Installer's 3010, "restart required").
msiexec in_use /i "$newer_msi"
expect_status "upgrading while the program runs" "$msi_status" 3010
[ "$(uninstall_value "$(uninstall_entries)" DisplayVersion)" = "$newer" ] || e2e_fail "the upgrade was not registered"
[ "$(echo "$(uninstall_entries)" | grep -c .)" = 1 ] || e2e_fail "the upgrade left the old entry"
pending=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations </dev/null 2>/dev/null | tr -d '\r')
grep -qF 'C:\Program Files\tolvik\tolvik.exe' <<<"$pending" || e2e_fail "the exe in use is not set to be replaced: $pending"
e2e_close
# The system's next start puts the new exe in place.
wineserver -k
wineserver -w
wineboot -r </dev/null >/dev/null 2>&1
wineserver -w
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1
expect_installed "$newer" "$scratch/newer-build/tolvik.exe"

# The same package again: nothing changes, one entry still.
export_registry upgraded
msiexec twice /i "$newer_msi"
expect_status "installing the installed version again" "$msi_status" 0
expect_installed "$newer" "$scratch/newer-build/tolvik.exe"
export_registry twice
again=$(diff <(lines_of_ours upgraded "$(new_codes before upgraded)") <(lines_of_ours twice "$(new_codes before upgraded)") || true)
[ -z "$again" ] || e2e_fail "installing again changed the registry: $(echo "$again" | head -n 5)"

# The older one over the newer: refused by its launch condition, the newer
# one stays whole.
msiexec downgrade /i "$msi"
expect_status "installing an older version" "$msi_status" 1603
grep -q 'LaunchConditions. Return value 3\|LaunchConditions. Return value 0' "$e2e_dir/msiexec-downgrade.log" ||
  e2e_fail "the older version was not stopped by its launch condition"
expect_installed "$newer" "$scratch/newer-build/tolvik.exe"

# Uninstalled: no file, no shortcut, no key of ours.
msiexec uninstall /x "$newer_msi"
expect_status "uninstalling" "$msi_status" 0
[ ! -e "$installed" ] || e2e_fail "uninstalling left $installed"
[ -z "$(shortcut)" ] || e2e_fail "uninstalling left the shortcut $(shortcut)"
[ -z "$(uninstall_entries)" ] || e2e_fail "uninstalling left the Add/Remove Programs entry"
files_of_prefix >"$e2e_dir/files-after.txt"
# Windows Installer's own cache folder stays (Windows always has it), empty.
left=$(comm -13 "$e2e_dir/files-before.txt" "$e2e_dir/files-after.txt" | grep -vxF ./windows/Installer || true)
[ -z "$left" ] || e2e_fail "uninstalling left files: $(echo "$left" | head -n 5)"
export_registry uninstalled
# Nothing of ours is left: no key or value naming tolvik, its product,
# component or upgrade codes (in Windows Installer's packed form, as the
# installs made them), and no OpenWithProgids key the install made. The
# player's own run and the restart add keys of the system's (audio devices,
# filter lists): those stay. Nothing that was there before has gone.
codes=$(cat <(new_codes before installed) <(new_codes before twice) | sort -u)
[ -n "$codes" ] || e2e_fail "found no product or component codes of the install"
ours=$(printf 'tolvik\n%s\n' "$codes")
for t in $types; do
  has_key before "$classes\\$t\\OpenWithProgids" || ours+=$'\n'"[$classes\\$t\\OpenWithProgids]"
done
left=$(qualified uninstalled | comm -13 <(qualified before) - | grep -iF -f <(echo "$ours") || true)
[ -z "$left" ] || e2e_fail "uninstalling left in the registry: $(echo "$left" | head -n 5)"
gone=$(qualified uninstalled | comm -23 <(qualified before) -)
[ -z "$gone" ] || e2e_fail "the installs took away what was in the registry before: $(echo "$gone" | head -n 5)"
e2e_log "installer: ok"

#!/usr/bin/env bash
# The Debian package made from this build: what it holds, its menu entry and metadata, its
# dependencies, and the program in it starting for a new user with no data yet. The package
# is unpacked into a folder of the test, never installed on the machine.
# Arguments: the build folder and the program's version.
set -euo pipefail
build=$1
version=$2

if ! command -v dpkg-deb >/dev/null; then
  echo "SKIPPED: dpkg-deb is not installed"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tandrel-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack did not build the package"
  exit 1
fi
deb="$work/out/tandrel_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$work/out"; echo "FAIL: no $deb"; exit 1; }
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"

# What it holds: everything under /usr, owned by root, the program executable.
dpkg-deb -c "$deb" >"$work/contents"
for path in ./usr/bin/tandrel \
            ./usr/share/man/man1/tandrel.1.gz \
            ./usr/share/doc/tandrel/changelog.gz \
            ./usr/share/applications/cn.tandrel.Tandrel.desktop \
            ./usr/share/icons/hicolor/scalable/apps/tandrel.svg \
            ./usr/share/metainfo/cn.tandrel.Tandrel.metainfo.xml \
            ./usr/share/doc/tandrel/copyright; do
  grep -q " $path\$" "$work/contents" || fail "$path is not in the package"
done
grep -q '^-rwxr-xr-x root/root .* ./usr/bin/tandrel$' "$work/contents" || fail "the program is not an executable of root's"
if awk '{print $6}' "$work/contents" | grep -v -e '^\./$' -e '^\./usr/'; then
  fail "files outside /usr"
fi

# Its control fields: the runtime libraries only, found from the program's own links.
depends=$(dpkg-deb -f "$deb" Depends)
for field in Package Version Architecture Maintainer Section Description; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field in the control file"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version)"
for needed in libqt6charts6 libqt6svg6 libqt6sql6-sqlite libsodium23 libxlsxwriter libzint fonts-wqy-microhei; do
  grep -q "$needed" <<<"$depends" || fail "$needed is not among the dependencies: $depends"
done
for unwanted in -dev libgtest libbenchmark 'postgresql[ ,(]' 'postgresql$' 'cups[ ,(]' 'cups$' poppler; do
  if grep -qE -- "$unwanted" <<<"$depends"; then fail "a build or test package is a dependency ($unwanted): $depends"; fi
done

# What Debian's package checker finds, its hints included: no error, and none of what a
# package of a program needs (changelog, copyright notice, manual page, hardened build).
if command -v lintian >/dev/null; then
  lintian --info --display-info --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 || true
  sed 's/^/  lintian: /' "$work/lintian.log"
  if grep -q '^E: ' "$work/lintian.log"; then fail "lintian reports errors"; fi
  for tag in no-changelog copyright-without-copyright-notice no-manual-page hardening-no-bindnow \
             hardening-no-fortify-functions hardening-no-relro hardening-no-pie; do
    if grep -q "^[EWI]: tandrel[^:]*: $tag\b" "$work/lintian.log"; then fail "lintian: $tag"; fi
  done
else
  fail "lintian is not installed (scripts/setup-deps --tests installs it)"
fi
# Where every call glibc can fortify was checked when compiling, lintian cannot see the
# fortification (the package's override says so): the flags themselves are checked here.
compiled=$(grep -c '"command":' "$build/compile_commands.json")
hardened=$(grep '"command":' "$build/compile_commands.json" | grep -e '-D_FORTIFY_SOURCE=2' \
  | grep -c -e '-fstack-protector-strong' || true)
[ "$compiled" -gt 0 ] && [ "$hardened" -eq "$compiled" ] \
  || fail "$((compiled - hardened)) of $compiled sources compiled without -D_FORTIFY_SOURCE=2 -fstack-protector-strong"

# The menu entry and the metadata, as the desktop and the software centres read them.
root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop="$root/usr/share/applications/cn.tandrel.Tandrel.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/cn.tandrel.Tandrel.metainfo.xml" || fail "appstreamcli validate"
grep -qx 'Name=Tandrel进销存软件' "$desktop" || fail "menu entry name"
grep -qx 'Categories=Office;Finance;' "$desktop" || fail "menu entry categories"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ -x "$root/usr/bin/${exec_line%% *}" ] || fail "the menu entry starts '$exec_line', not the packaged program"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "the menu entry's icon '$icon' is not in the package"
file "$root/usr/bin/tandrel" | grep -q ', stripped' || fail "the program is not stripped"

# The changelog's newest entry is this version; the manual page names every option the
# program itself lists.
changelog_top=$(zcat "$root/usr/share/doc/tandrel/changelog.gz" | head -n 1)
[[ "$changelog_top" == "tandrel ($version) "* ]] || fail "the changelog begins '$changelog_top', not version $version"
options=$(env HOME="$work" QT_QPA_PLATFORM=offscreen "$root/usr/bin/tandrel" --help 2>&1 | grep -oE -- '--[a-z][a-z-]+' | sort -u)
manual=$(zcat "$root/usr/share/man/man1/tandrel.1.gz" | sed 's/\\-/-/g')
for option in $options; do
  grep -q -- "$option" <<<"$manual" || fail "the manual page does not name $option"
done

# Started from the menu, with no --home: a new user's own data folder is made and the login
# screen comes up; nothing is written beside the program.
find "$root" | sort >"$work/before"
home="$work/home"
mkdir "$home"
rc=0
env -u TANDREL_HOME -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
  timeout 120 "$root/usr/bin/${exec_line%% *}" --check-start >"$work/run.log" 2>&1 || rc=$?
[ "$rc" -eq 0 ] || { cat "$work/run.log"; fail "the program ended with $rc"; }
[ -f "$home/.local/share/Tandrel/Tandrel/shd.db" ] || fail "no database in the user's data folder: $(cd "$home" && find .)"
find "$root" | sort >"$work/after"
diff "$work/before" "$work/after" || fail "the program wrote beside itself"
shown=$(env HOME="$home" QT_QPA_PLATFORM=offscreen "$root/usr/bin/tandrel" --version 2>&1)
grep -q "$version" <<<"$shown" || fail "--version says '$shown'"

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "package checks passed"

#!/usr/bin/env bash
# Packs the Windows programs of a build directory for users: BUILD/krt-VERSION-win64.zip and
# BUILD/krt-VERSION-win64.msi (made with wixl), each holding the programs, README.TXT, the
# manuals as text (KRT.TXT in German, KRT-EN.TXT in English, KRT-CONVERT.TXT) and
# COPYRIGHT.TXT. Texts get CR LF
# line ends and a UTF-8 byte order mark, so that every Windows editor shows the umlauts.
# Usage: package-windows.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=krt-$version-win64
stage=$build/package/$name
# The programs shipped (packaging/windows/krt.wxs names them too).
programs=(krt.exe krt-convert.exe)

rm -rf "$build/package"
mkdir -p "$stage"

# Windows text: a byte order mark and CR LF.
windows_text() {
  printf '\357\273\277'
  sed 's/$/\r/'
}

# Without their symbols, which only a debugger wants.
for program in "${programs[@]}"; do
  x86_64-w64-mingw32-strip -o "$stage/$program" "$build/$program"
done
windows_text < "$source/packaging/windows/README.TXT" > "$stage/README.TXT"
windows_text < "$source/packaging/copyright" > "$stage/COPYRIGHT.TXT"
# The licences of the libraries that krt-convert.exe links, which scripts/build-windows-libs.sh
# keeps beside them, as LICENCES\LIBRARY\NAME.TXT.
libraries_licences=$build/windows-libs/share/licences
if [[ " ${programs[*]} " == *" krt-convert.exe "* ]] && [ ! -d "$libraries_licences" ]; then
  echo "K.R.T.: $libraries_licences is missing: krt-convert.exe cannot ship without it" >&2
  exit 1
fi
for file in "$libraries_licences"/*/*; do
  [ -f "$file" ] || continue
  library=$(basename "$(dirname "$file")")
  text=$(basename "$file" .txt)
  mkdir -p "$stage/LICENCES/$library"
  windows_text < "$file" > "$stage/LICENCES/$library/${text^^}.TXT"
done
# The manual pages as plain text: no bold or underline by overstriking, no SGR sequences.
manual() {
  GROFF_NO_SGR=1 groff -man -Tutf8 -P-cbou -rLL=78n "$1" | windows_text
}
manual "$build/man/krt.1" > "$stage/KRT.TXT"
manual "$build/man/en/krt.1" > "$stage/KRT-EN.TXT"
manual "$build/man/krt-convert.1" > "$stage/KRT-CONVERT.TXT"

# The same date on every file, so that the archive of one version is the same on every build.
find "$stage" -exec touch -d "@${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct)}" {} +

rm -f "$build/$name.zip" "$build/$name.msi"
(cd "$build/package" && zip -q -X -r "$build/$name.zip" "$name")
# wixl takes the files' paths only relative to the folder it runs in.
# The licence files, however many the libraries bring, as components that wixl-heat lists.
(cd "$stage" && find ./LICENCES -type f | sort |
  wixl-heat --prefix ./ --var var.StageDir --directory-ref INSTALLDIR \
    --component-group Licences --win64 > "$build/package/licences.wxs")
(cd "$stage" && wixl -a x64 -D Version="$version" -D StageDir=. -D Win64=yes -o "$build/$name.msi" \
  "$source/packaging/windows/krt.wxs" "$build/package/licences.wxs")
# The install folder at the end of the system's PATH, and out of it again on uninstalling
# (=-*: set on install, remove on uninstall, for the system; [~]; appends to what is there).
msibuild "$build/$name.msi" -i "$source/packaging/windows/Environment.idt"
if ! msiinfo export "$build/$name.msi" InstallExecuteSequence | grep -q WriteEnvironmentStrings
then
  msibuild "$build/$name.msi" -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('RemoveEnvironmentStrings', 3300)" \
    -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('WriteEnvironmentStrings', 5200)"
fi
echo "K.R.T.: $build/$name.zip and $build/$name.msi"

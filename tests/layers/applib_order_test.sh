#!/usr/bin/env bash
# The order inside the library, read from the code: the state structs'
# chain (struct OutputLevel : KeysLevel, ..., struct App : FilesLevel)
# gives the order of the levels. Each folder of applib/ holds one level,
# and ls shows the folders in the chain's order; the headers at the top of
# applib/ stand above them all. Each file includes its own header first,
# and no header of a level above its own.
set -euo pipefail
src=${1:?usage: applib_order_test.sh SOURCE_DIR}
cd "$src"
export LC_ALL=C

fail=0
complain() { echo "$1"; fail=1; }

# The state structs: each one's header and the struct it stands on.
declare -A header_of base_of
while IFS=: read -r file line; do
  [[ $line =~ ^struct\ ([A-Za-z]+)(\ :\ ([A-Za-z]+))?\ \{ ]] || continue
  name=${BASH_REMATCH[1]}
  [[ $name == *Level || $name == App ]] || continue
  [[ -z ${header_of[$name]+set} ]] || complain "$name: defined twice (${header_of[$name]}, $file)"
  header_of[$name]=$file
  base_of[$name]=${BASH_REMATCH[3]}
done < <(grep -rH '^struct [A-Za-z]*\(Level\|App\)\b' applib --include='*.h' | sort)

# The chain, from the struct that stands on none up to App.
bottom=()
for name in "${!header_of[@]}"; do [[ -n ${base_of[$name]} ]] || bottom+=("$name"); done
(( ${#bottom[@]} == 1 )) || { complain "the levels have ${#bottom[@]} bottoms: ${bottom[*]}"; exit 1; }
chain=("${bottom[0]}")
while :; do
  above=()
  for name in "${!base_of[@]}"; do [[ ${base_of[$name]} == "${chain[-1]}" ]] && above+=("$name"); done
  (( ${#above[@]} <= 1 )) || complain "${chain[-1]}: more than one level stands on it: ${above[*]}"
  (( ${#above[@]} == 1 )) || break
  chain+=("${above[0]}")
done
(( ${#chain[@]} == ${#header_of[@]} )) || complain "levels outside the chain ${chain[*]}"
[[ ${chain[-1]} == App ]] || complain "the top of the chain is ${chain[-1]}, not App"

# The folders, as ls shows them, are the chain's levels in its order.
mapfile -t folders < <(find applib -mindepth 1 -maxdepth 1 -type d | sort)
declare -A rank
for i in "${!chain[@]}"; do
  folder=$(dirname "${header_of[${chain[$i]}]}")
  if [[ $folder == applib ]]; then
    complain "${chain[$i]}: its header ${header_of[${chain[$i]}]} is not in a level's folder"
  elif [[ -n ${rank[$folder]+set} ]]; then
    complain "$folder: holds two levels"
  fi
  rank[$folder]=$i
  [[ ${folders[$i]:-} == "$folder" ]] ||
    complain "level $((i + 1)), ${chain[$i]} ($folder): ls applib shows ${folders[$i]:-nothing} in its place"
done
(( ${#folders[@]} == ${#chain[@]} )) || complain "applib has ${#folders[@]} folders for ${#chain[@]} levels"
rank[applib]=${#chain[@]}  # the library as the programs see it

rank_of() {
  local dir
  dir=$(dirname "$1")
  [[ -n ${rank[$dir]+set} ]] && echo "${rank[$dir]}"
}

for f in $(find applib -name '*.h' -o -name '*.cpp' | sort); do
  [[ -n $(rank_of "$f") ]] || { complain "$f: not in a level's folder"; continue; }
  mapfile -t includes < <(sed -n 's/^#include "\(applib\/[^"]*\)".*/\1/p' "$f")
  if [[ $f == *.cpp ]]; then
    own=${includes[0]:-}
    first=$(grep -m1 '^#include' "$f" || true)
    [[ $first == "#include \"$own\"" ]] || complain "$f: does not include its own header first"
    [[ $(dirname "$own") == $(dirname "$f") ]] || complain "$f: its first include $own is not of its folder"
  fi
  for inc in "${includes[@]}"; do
    if [[ ! -f $inc ]]; then
      complain "$f: includes $inc, which is not there"
    elif [[ -z $(rank_of "$inc") ]]; then
      complain "$f: includes $inc, which is not in a level's folder"
    elif (( $(rank_of "$inc") > $(rank_of "$f") )); then
      complain "$f: includes $inc, above its own level"
    fi
  done
done
exit $fail

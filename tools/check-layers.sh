#!/usr/bin/env bash
# The include layers: the sources of each folder may include project headers
# ("folder/file.h") only from the folders its rule names; Qt and system
# headers (<...>) and headers of no folder (generated .moc files) are free.
# A folder without a rule is not checked: add a line for each new folder.
# Prints every include that runs against its layer and fails if there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

# folder     may include from
rules=(
  "platform  platform"
  "common    platform common"
  "link      platform common link"
  "sim       sim"
  "demo      platform demo"
  "words     platform common words"
  "mainwin   platform common link words mainwin"
  "dialogs   platform common link words mainwin dialogs"
  "busmon    platform common link busmon"
  "printsheet platform common link words printsheet"
  "utilities platform common link words dialogs utilities"
  "resetreg  platform common resetreg"
)

broken=0
for rule in "${rules[@]}"; do
  read -r folder allowed <<<"$rule"
  [ -d "$folder" ] || continue
  while IFS=: read -r file line text; do
    target=$(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"/]+)\/[^"]*".*/\1/p' <<<"$text")
    [ -n "$target" ] || continue
    [ -d "$target" ] || continue # not a project folder
    case " $allowed " in
      *" $target "*) ;;
      *)
        echo "$file:$line: $folder/ may not include $target/: ${text#"${text%%[![:space:]]*}"}"
        broken=1
        ;;
    esac
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$folder" \
             --include='*.cpp' --include='*.h' || true)
done

if [ "$broken" -ne 0 ]; then
  echo "include layers: broken" >&2
  exit 1
fi
echo "include layers: ok"

#!/bin/bash
# Every plug-in of the roster that has options is covered: it names its
# settings layout (the roster lists its settings file), and it has dialog
# cases, tests/e2e/dialogs/NAME/*.script, which dialogs_match.sh plays
# natively and under Wine. No case folder is named after anything else.
# Usage: roster_test.sh NATIVE_BIN DIALOGS_DIR
set -euo pipefail

roster=$1/ormel_roster.txt
dialogs=$2
[[ -f $roster ]] || { echo "FAIL: $roster is missing" >&2; exit 1; }

problems=()
names=()
while IFS=$'\t' read -r name _ folder options settings _; do
    names+=("$name")
    [[ $options == options ]] || continue
    [[ $settings != - ]] ||
        problems+=("$name has options but no settings layout: give ormel_add_plugin SETTINGS in filters/$folder")
    compgen -G "$dialogs/$name/*.script" > /dev/null ||
        problems+=("$name has options but no dialog case in $dialogs/$name/")
done < "$roster"
for folder in "$dialogs"/*/; do
    name=$(basename "$folder")
    [[ " ${names[*]} " == *" $name "* ]] || problems+=("$dialogs/$name/ is named after no plug-in of the roster")
done
if ((${#problems[@]})); then
    printf 'FAIL: %s\n' "${problems[@]}" >&2
    exit 1
fi
echo "${#names[@]} plug-ins, each one with options with its layout and dialog cases"

#!/usr/bin/env bash
# Runs the layering checks that docs/architecture.md states, each command
# exactly as written there. A check passes when its command prints nothing;
# otherwise the offending lines are printed and the script fails. A command
# the document no longer states fails too, so the two cannot drift apart.
set -uo pipefail
cd "$(dirname "$0")/.."

doc=docs/architecture.md
failed=0

temporarily_excused=()

# Drops the lines of files excused from the rule; each line names its file
# first, followed by a colon.
unexcused() {
    local rule=$1 entry line keep
    while IFS= read -r line; do
        keep=1
        for entry in "${temporarily_excused[@]}"; do
            if [ "${entry%%|*}" = "$rule" ] && [ "${line%%:*}" = "${entry#*|}" ]; then
                keep=0
            fi
        done
        [ "$keep" -eq 1 ] && printf '%s\n' "$line"
    done
}

check() {
    local rule=$1 command=$2 found
    if ! grep -qF -- "\`$command\`" "$doc"; then
        echo "architecture: $doc does not state the check for \"$rule\": $command"
        failed=1
    fi
    found=$(bash -c "$command" 2>&1 | unexcused "$rule")
    if [ -n "$found" ]; then
        echo "architecture: $rule"
        echo "  $ $command"
        printf '%s\n' "$found" | sed 's/^/  /'
        failed=1
    fi
}

# Pairs of lines: the rule, then the command that finds what breaks it.
while IFS= read -r rule && IFS= read -r command; do
    check "$rule" "$command"
done <<'CHECKS'
core never uses widgets
grep -rn "QtWidgets\|<QWidget>\|<QDialog>" src/core
nothing below the root includes it
grep -rn '#include "app/' src/features src/ui src/core
no class has an instance() function or a seam that swaps one in
grep -rn "static .*instance()\|setInstanceForTesting" src
nothing reaches the application object as a global
grep -rn "QivApp::instance" src
SQL text only in the store
grep -rln "prepare(\|execScript(" src | grep -v "^src/core/store/"
tables created or altered only in the store
grep -rn "CREATE TABLE\|ALTER TABLE" src | grep -v "^src/core/store/"
screens include no store header
grep -rnE '#[[:space:]]*include[[:space:]]*[<"](\.\./)*(core/)?store/' src/features
screens hold no database
grep -rn "LocalDatabase" src/features
screens take their colours from the theme
grep -rnE "#([0-9A-Fa-f]{3}|[0-9A-Fa-f]{4}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})\b" src/features
cloud, store and printing include nothing of services
grep -rn '#include "services/' src/core/cloud src/core/store src/core/printing
the cloud includes nothing of the order engine
grep -rn '#include "orders/' src/core/cloud
every include points down the floors or stays on its own, and a feature includes no other but from the shell
python3 scripts/include_floors.py
a screen cannot reach the store through qiv_ui's include path
python3 scripts/ui_include_path.py
a screen's collaborators name no store class
python3 scripts/collaborator_stores.py
screens write no colour as numbers
grep -rnE "QColor(::fromRgba?F?)?\(\s*[0-9]|rgba?\(\s*[0-9]" src/features
no file in src is over 1,000 lines
find src -name "*.cpp" -o -name "*.h" | xargs awk 'FNR == 1001 { print FILENAME ": over 1,000 lines" }'
no statement of a coroutine holds a temporary GCC 12 destroys twice
python3 scripts/coroutine_temporaries.py src tests bench
CHECKS

if [ "$failed" -ne 0 ]; then
    echo "architecture: checks failed (see docs/architecture.md)"
    exit 1
fi
echo "architecture: all checks passed"

#!/usr/bin/env bash
# Runs the layering checks that docs/architecture.md states, each command
# exactly as written there. A check passes when its command prints nothing;
# otherwise the offending lines are printed and the script fails. A command
# the document no longer states fails too, so the two cannot drift apart.
set -uo pipefail
cd "$(dirname "$0")/.."

doc=docs/architecture.md
failed=0

check() {
    local rule=$1 command=$2 found
    if ! grep -qF -- "\`$command\`" "$doc"; then
        echo "architecture: $doc does not state the check for \"$rule\": $command"
        failed=1
    fi
    found=$(bash -c "$command" 2>&1)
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
grep -rn '#include "store/' src/features
screens hold no database
grep -rn "LocalDatabase" src/features
screens take their colours from the theme
grep -rnE "#([0-9A-Fa-f]{3}|[0-9A-Fa-f]{4}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})\b" src/features
cloud, store and printing include nothing of services
grep -rn '#include "services/' src/core/cloud src/core/store src/core/printing
the cloud includes nothing of the order engine
grep -rn '#include "orders/' src/core/cloud
every include points down the floors or stays on its own
python3 scripts/include_floors.py
no statement of a coroutine holds a temporary GCC 12 destroys twice
python3 scripts/coroutine_temporaries.py src tests bench
CHECKS

if [ "$failed" -ne 0 ]; then
    echo "architecture: checks failed (see docs/architecture.md)"
    exit 1
fi
echo "architecture: all checks passed"

#!/usr/bin/env bash
# The architecture check, run over a small tree that keeps every rule, fails
# once for each rule when one breaking file is added to it (or one line to
# its CMake list), naming the rule and the file.
set -euo pipefail
source_root="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

mkdir -p "$dir"/{scripts,docs,tests,bench} "$dir"/src/{ui/widgets,core/cloud,core/printing,core/models}
cp "$source_root"/scripts/check-architecture.sh "$source_root"/scripts/*.py "$dir/scripts/"
cp "$source_root/docs/architecture.md" "$dir/docs/"
cp "$source_root/CMakeLists.txt" "$dir/"
cp "$source_root/src/CMakeLists.txt" "$dir/src/"

put() { mkdir -p "$(dirname "$dir/$1")"; printf '%s\n' "${@:2}" >"$dir/$1"; }
put src/core/store/customers/customer_store.h '#pragma once' 'class CustomerStore' '{' '};'
put src/core/services/customers/customer_records.h '#pragma once' '#include "store/customers/customer_store.h"'
put src/features/pos/pos_screen.h '#pragma once' '#include "ui/widgets/qiv_theme.h"' 'class CustomerRecords;' \
    'class PosScreen' '{' 'public:' '    struct Collaborators' '    {' '        CustomerRecords *customers = nullptr;' \
    '    };' '};'
put src/features/pos/pos_screen.cpp '#include "features/pos/pos_screen.h"' \
    'const auto tint = QStringLiteral("rgba(%1, %2, %3, 40)");'
put src/features/shell/main_shell.cpp '#include "features/pos/pos_screen.h"' '#include "features/shell/page.h"'

run() { (cd "$dir" && bash scripts/check-architecture.sh 2>&1); }

if ! found=$(run); then
    printf 'the clean tree fails:\n%s\n' "$found"
    exit 1
fi

failures=0
# expect RULE FILE: the check fails, naming the rule and the file.
expect() {
    local rule=$1 file=$2 found status=0
    found=$(run) || status=$?
    if [ "$status" -eq 0 ] || ! grep -qF "architecture: $rule" <<<"$found" || ! grep -qF "$file" <<<"$found"; then
        printf 'not caught: %s (%s)\n%s\n' "$rule" "$file" "$found"
        failures=$((failures + 1))
    fi
}

put src/features/tables/table_screen.cpp '#include "features/pos/pos_screen.h"'
expect "every include points down the floors or stays on its own" src/features/tables/table_screen.cpp
rm "$dir/src/features/tables/table_screen.cpp"

# However the include is spelled, a screen reaches no store header.
for spelling in '<store/customers/customer_store.h>' '"../../core/store/customers/customer_store.h"'; do
    put src/features/tables/table_screen.cpp "#include $spelling"
    expect "screens include no store header" src/features/tables/table_screen.cpp
done
rm "$dir/src/features/tables/table_screen.cpp"

cp "$dir/src/CMakeLists.txt" "$dir/cmake_lists"
echo 'target_include_directories(qiv_ui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})' >>"$dir/src/CMakeLists.txt"
expect "a screen cannot reach the store through qiv_ui's include path" 'src/CMakeLists.txt'
sed 's/^set(QIV_UI_INCLUDE_ROOTS ui features app)$/set(QIV_UI_INCLUDE_ROOTS ui features app core)/' \
    "$dir/cmake_lists" >"$dir/src/CMakeLists.txt"
grep -q 'QIV_UI_INCLUDE_ROOTS ui features app core' "$dir/src/CMakeLists.txt"
expect "a screen cannot reach the store through qiv_ui's include path" '${QIV_UI_INCLUDE_DIR}'
cp "$dir/cmake_lists" "$dir/src/CMakeLists.txt"

put src/features/tables/table_screen.h '#pragma once' 'class CustomerStore;' 'class TableScreen' '{' 'public:' \
    '    struct Collaborators' '    {' '        const CustomerStore *customers = nullptr;' '    };' '};'
expect "a screen's collaborators name no store class" src/features/tables/table_screen.h
rm "$dir/src/features/tables/table_screen.h"

put src/features/tables/table_card.cpp 'const QColor shade = QColor(12, 34, 56);'
expect "screens write no colour as numbers" src/features/tables/table_card.cpp
put src/features/tables/table_card.cpp 'const auto css = QStringLiteral("background: rgba(0, 0, 0, 40);");'
expect "screens write no colour as numbers" src/features/tables/table_card.cpp
rm "$dir/src/features/tables/table_card.cpp"

seq 1001 | sed 's|.*|// line|' >"$dir/src/core/models/long_model.h"
expect "no file in src is over 1,000 lines" src/core/models/long_model.h
rm "$dir/src/core/models/long_model.h"

if ! found=$(run); then
    printf 'the tree fails once the breaking files are gone:\n%s\n' "$found"
    exit 1
fi
[ "$failures" -eq 0 ] || exit 1
echo "architecture check: each rule fails on its breaking file"

#!/usr/bin/env bash
# The floor check finds an include that runs up, in core and above it, and
# one from a feature into another outside the shell, however it is spelled,
# and passes those that run down or stay on their floor.
set -euo pipefail
check="$1/scripts/include_floors.py"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

put() { mkdir -p "$(dirname "$dir/$1")"; printf '%s\n' "${@:2}" >"$dir/$1"; }
put src/core/store/sales/a.cpp '#include "store/sales/a.h"' '#include "utils/log.h"' '#include "services/x/y.h"'
put src/core/p2p/b.h '#pragma once' '#include "printing/x.h"' '#include "models/m.h"'
put src/core/providers/c.cpp '#include "core/sync/s.h"'
put src/core/orders/d.cpp '#include "services/x.h"' '#include "providers/p.h"'
put src/ui/widgets/e.cpp '#include "features/pos/p.h"' '#include "store/x.h"'
put src/features/pos/f.cpp '#include "ui/widgets/w.h"' '#include "app/app_context.h"'
put src/features/pos/h.cpp '#include "features/pos/x.h"' '#include "features/auth/y.h"'
put src/features/shell/i.cpp '#include "features/pos/p.h"' '#include "features/shell/s.h"'
put src/app/g.cpp '#include "features/pos/p.h"'
# Spelled with angle brackets or a relative path, an include is judged by the
# file it reaches; a library's header and a path that stays down pass.
put src/core/store/sales/paid_sale.h '#pragma once' '#include <QString>' '#include "../../utils/log.h"'
put src/features/auth/y.h '#pragma once'
put src/core/utils/j.cpp '#include <store/sales/paid_sale.h>' '#include <nlohmann/json.hpp>'
put src/core/models/k.cpp '#include "../store/sales/paid_sale.h"' '#include "./k.h"'
put src/core/config/l.h '#pragma once' '#include "../../features/auth/y.h"'
put src/features/pos/m.cpp '#include <features/auth/y.h>' '#include "../auth/y.h"' '#include <store/sales/paid_sale.h>'
put src/ui/widgets/pch_ui.h '#include "../../core/pch.h"'

set +e
found=$(python3 "$check" "$dir")
status=$?
set -e
expected="src/core/config/l.h:2: config includes features
src/core/models/k.cpp:1: models includes store
src/core/providers/c.cpp:1: providers includes sync
src/core/store/sales/a.cpp:3: store includes services
src/core/utils/j.cpp:1: utils includes store
src/features/pos/f.cpp:2: features includes app
src/features/pos/h.cpp:2: features/pos includes features/auth
src/features/pos/m.cpp:1: features/pos includes features/auth
src/features/pos/m.cpp:2: features/pos includes features/auth
src/ui/widgets/e.cpp:1: ui includes features"
if [ "$status" -eq 0 ] || [ "$found" != "$expected" ]; then
    printf 'status %s\nexpected:\n%s\nfound:\n%s\n' "$status" "$expected" "$found"
    exit 1
fi
echo "floor check: every upward and sideways include found, the rest passed"

#!/usr/bin/env bash
# The coroutine check finds each shape GCC 12 destroys twice and passes the
# forms that name the temporary first.
set -euo pipefail
check="$1/scripts/coroutine_temporaries.py"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

cat >"$dir/bad.cpp" <<'CPP'
QCoro::Task<void> a() { co_await run([guard](const QString &t) { use(t); }); }
QCoro::Task<void> b() { const auto r = co_await send(Options { name, 3 }); }
QCoro::Task<void> c() { co_return co_await send({ name }); }
QCoro::Task<void> d() { keep(co_await read(), [copy = text] { }); }
QCoro::Task<void> e() { const QString id = reader ? co_await reader() : QString(); }
QCoro::Task<void> f() { use(ready ? QString() : co_await read()); }
CPP
cat >"$dir/good.cpp" <<'CPP'
QCoro::Task<void> a() { auto report = [guard](const QString &t) { use(t); }; co_await run(std::move(report)); }
QCoro::Task<void> b() { co_await run([this] { }); co_await run([&] { }); co_await run([&a, &b] { }); }
QCoro::Task<void> c() { co_await send(path, {}, 3); const Options o { name, 3 }; co_await send(o); }
QCoro::Task<void> d() { co_await flow([this]() -> QCoro::Task<void> { if (x) { co_return; } co_return; }); }
// co_await run([guard] { });
QCoro::Task<void> e() { co_await say("[x] { }"); }
QCoro::Task<void> f() { co_await start(id.isEmpty() ? unknown : id); QString id; if (reader) id = co_await reader(); }
QCoro::Task<void> g() { co_await say("a ? co_await b : c"); }
CPP

found=$(python3 "$check" "$dir")
expected="$dir/bad.cpp:1: lambda capturing [guard]
$dir/bad.cpp:2: braced temporary Options
$dir/bad.cpp:3: braced temporary
$dir/bad.cpp:4: lambda capturing [copy = text]
$dir/bad.cpp:5: co_await inside ?:
$dir/bad.cpp:6: co_await inside ?:"
if [ "$found" != "$expected" ]; then
    printf 'expected:\n%s\nfound:\n%s\n' "$expected" "$found"
    exit 1
fi
echo "coroutine check: every shape found, every safe form passed"

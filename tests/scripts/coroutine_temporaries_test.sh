#!/usr/bin/env bash
# The coroutine check finds each shape GCC 12 destroys twice, however deep the
# co_await sits in its statement and whatever literals come before it, and
# passes the forms that name the temporary first.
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
QCoro::Task<void> g() { QString id = (reader ? (co_await reader()) : QString()); }
QCoro::Task<void> h() { make(parse(co_await read()), Options { name, 3 }); }
QCoro::Task<void> i() { run(wrap(co_await read()), [guard] { use(guard); }); }
QCoro::Task<void> j() { use(flag ? fallback() : wrap(co_await read())); }
QCoro::Task<void> k() { const auto parts = path.split(u'/'); co_await run([guard] { }); const QChar dot = '.'; }
QCoro::Task<void> l() { const auto c = U'/'; co_await run([copy = c] { }); const char d = 'x'; }
QCoro::Task<void> m() { const auto c = L'/'; co_await send(Options { c }); const char d = 'x'; }
QCoro::Task<void> n() { const auto c = u8'/'; co_await run([copy = c] { }); const char d = 'x'; }
QCoro::Task<void> o() { const auto s = LR"(5" screen)"; co_await run([guard] { }); say("x"); }
QCoro::Task<void> p() { const int k = 1'000'000; const auto h = 0xFF'FF; co_await run([guard] { }); }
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
QCoro::Task<void> h() { if (co_await ready()) { run([guard] { }); } while (!co_await done()) keep(Options { 1 }); }
QCoro::Task<void> i() { for (auto n = co_await count(); n > 0; --n) use(Options { n }); }
QCoro::Task<void> j() { run([guard] { }); co_await flow(a ? b : c, [this] { }); const int k = 1'000; }
QCoro::Task<void> k() { const auto s = u8R"x(")x"; co_await say(s); const auto t = u'"'; co_await say(t); }
CPP

found=$(python3 "$check" "$dir")
expected="$dir/bad.cpp:1: lambda capturing [guard]
$dir/bad.cpp:2: braced temporary Options
$dir/bad.cpp:3: braced temporary
$dir/bad.cpp:4: lambda capturing [copy = text]
$dir/bad.cpp:5: co_await inside ?:
$dir/bad.cpp:6: co_await inside ?:
$dir/bad.cpp:7: co_await inside ?:
$dir/bad.cpp:8: braced temporary Options
$dir/bad.cpp:9: lambda capturing [guard]
$dir/bad.cpp:10: co_await inside ?:
$dir/bad.cpp:11: lambda capturing [guard]
$dir/bad.cpp:12: lambda capturing [copy = c]
$dir/bad.cpp:13: braced temporary Options
$dir/bad.cpp:14: lambda capturing [copy = c]
$dir/bad.cpp:15: lambda capturing [guard]
$dir/bad.cpp:16: lambda capturing [guard]"
if [ "$found" != "$expected" ]; then
    printf 'expected:\n%s\nfound:\n%s\n' "$expected" "$found"
    exit 1
fi
echo "coroutine check: every shape found, every safe form passed"

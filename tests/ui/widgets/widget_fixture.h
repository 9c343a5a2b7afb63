#pragma once

#include <QPushButton>
#include <QString>
#include <QTest>
#include <QWidget>

#include <memory>

// An 800×600 window, shown and exposed, for dialogs and notices to open on;
// null when it was never exposed.
inline std::unique_ptr<QWidget> showHostWindow()
{
    auto window = std::make_unique<QWidget>();
    window->resize(800, 600);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

// Clicks the keys of a keypad below `parent`: "0".."9" press digits, "<"
// presses backspace.
inline void pressKeys(QWidget *parent, const QString &keys)
{
    for (QChar k : keys) {
        const QString name = k == QLatin1Char('<') ? QStringLiteral("key_backspace") : QStringLiteral("key_%1").arg(k);
        auto *key = parent->findChild<QPushButton *>(name);
        QVERIFY2(key, qPrintable(name));
        QTest::mouseClick(key, Qt::LeftButton);
    }
}

/*
 * Checks that going back to the first page fails with nothing above it, and otherwise closes the
 * upper pages as one route change.
 */
#include "app/app_navigator.h"
#include "support/test_registry.h"

#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

// "Transaksi Baru" leaves a payment page opened over other pages (the
// held-orders list, the table screen) straight for the first page.
class TestAppNavigatorPop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void popToFirstClosesEveryPageAbove()
    {
        QStackedWidget stack;
        AppNavigator nav(&stack);
        QVERIFY(!nav.popToFirst());
        nav.push(new QWidget, QStringLiteral("/main"));
        QVERIFY(!nav.popToFirst());
        QPointer<QWidget> held = new QWidget;
        QPointer<QWidget> payment = new QWidget;
        nav.push(held, QStringLiteral("held"));
        nav.push(payment, QStringLiteral("payment"));
        // The spy starts after the pushes, so the one signal expected below belongs to the pop,
        // although two pages are closed.
        QSignalSpy routes(&nav, &AppNavigator::routeChanged);
        QVERIFY(nav.popToFirst());
        QCOMPARE(nav.depth(), 1);
        QCOMPARE(nav.currentRoute(), QStringLiteral("/main"));
        QCOMPARE(stack.currentWidget(), nav.currentPage());
        QCOMPARE(routes.size(), 1);
        // The closed pages may be deleted on a later pass of the event loop, so this polls.
        QTRY_VERIFY(held.isNull() && payment.isNull());
    }
};

QIV_TEST_CLASS(TestAppNavigatorPop)
#include "tst_app_navigator_pop.moc"

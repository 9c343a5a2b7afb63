#include "features/shell/closing_reminder_dialog.h"
#include "support/test_registry.h"
#include "ui/widgets/widget_fixture.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

class TestClosingReminderDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An unanswered reminder would never come back, so neither the back key
    // (Escape on a desktop) nor a close of the window dismisses it; only its
    // buttons do.
    void onlyItsButtonsCloseIt_data()
    {
        QTest::addColumn<int>("key"); // 0: the window is asked to close
        QTest::newRow("escape") << int(Qt::Key_Escape);
        QTest::newRow("back key") << int(Qt::Key_Back);
        QTest::newRow("window close") << 0;
    }
    void onlyItsButtonsCloseIt()
    {
        QFETCH(int, key);
        const std::unique_ptr<QWidget> host = showHostWindow();
        QVERIFY(host);
        auto *dialog = new ClosingReminderDialog(QStringLiteral("Jam operasional telah berakhir."), host.get());
        QSignalSpy finished(dialog, &QDialog::finished);
        QSignalSpy postponed(dialog, &ClosingReminderDialog::postponeChosen);
        dialog->open();
        QVERIFY(dialog->isVisible());

        if (key)
            QTest::keyClick(dialog, Qt::Key(key));
        else
            dialog->close();
        QVERIFY(dialog->isVisible());
        QCOMPARE(finished.count(), 0);

        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("reminderLater")), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(postponed.count(), 1);
        QVERIFY(!dialog->isVisible());
    }
};

QIV_TEST_CLASS(TestClosingReminderDialog)
#include "tst_closing_reminder_dialog.moc"

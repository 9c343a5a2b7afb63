/*
 * Checks that a coroutine waiting on a dialog or a plain widget wakes up however the wait ends.
 * The coroutine opens the dialog, suspends, and on waking records what it finds in a shared
 * outcome. The test meanwhile makes the gesture inside a live event loop and watches that outcome.
 * Guarded pointers are used throughout the dialog case because closing may delete the dialog, and
 * closing the window deletes it as a child.
 */
#include "support/live_loop.h"
#include "support/test_registry.h"
#include "ui/widgets/dialog_wait.h"
#include "ui/widgets/widget_fixture.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// A dialog with one "Simpan" button and an answer to read after it closes.
class AnswerDialog : public QDialog
{
public:
    explicit AnswerDialog(QWidget *parent) : QDialog(parent)
    {
        auto *layout = new QVBoxLayout(this);
        m_save = new QPushButton(QStringLiteral("Simpan"), this);
        layout->addWidget(m_save);
        // The answer is stored before accept(), because whoever waits for the finish may read it
        // as soon as the dialog closes.
        connect(m_save, &QPushButton::clicked, this, [this] {
            m_answer = QStringLiteral("dipilih");
            accept();
        });
    }
    QPushButton *saveButton() const { return m_save; }
    QString answer() const { return m_answer; }

private:
    QPushButton *m_save = nullptr;
    QString m_answer;
};

// Written by the coroutine and read by the test. It is held by shared pointer, so it survives
// whichever of the two ends first.
struct DialogWaitOutcome
{
    bool resumed = false;
    std::optional<int> result;
    QString answerRead;
    bool dialogThereOnResume = false;
};

// Parameters are taken by value so that the coroutine's frame owns its copies across the
// suspension. The dialog may be gone on waking, so it is checked before being read.
QCoro::Task<void> awaitAnswer(QPointer<AnswerDialog> dialog, std::shared_ptr<DialogWaitOutcome> outcome)
{
    // open() returns at once, unlike exec(), so the coroutine can go on to its wait.
    dialog->open();
    const std::optional<int> result = co_await DialogWait::finished(dialog.data());
    outcome->result = result;
    outcome->dialogThereOnResume = !dialog.isNull();
    if (dialog)
        outcome->answerRead = dialog->answer();
    // Set last: the test's loop stops on this flag and then reads the other fields.
    outcome->resumed = true;
}

} // namespace

// Waiting for a dialog from a coroutine, inside a running event loop as on
// a till: the wait resumes whether the dialog deletes itself, is answered,
// refused or taken down with its window.
class TestDialogWait : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

private Q_SLOTS:
    void init()
    {
        m_window = showHostWindow();
        QVERIFY(m_window);
    }

    void cleanup() { m_window.reset(); }

    void resumesWithTheAnswer_data()
    {
        QTest::addColumn<bool>("deletesItself");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("expected"); // a dialog gone unanswered counts as refused

        QTest::newRow("self-deleting, Simpan") << true << "save" << int(QDialog::Accepted);
        QTest::newRow("self-deleting, Escape") << true << "escape" << int(QDialog::Rejected);
        QTest::newRow("kept, Simpan") << false << "save" << int(QDialog::Accepted);
        QTest::newRow("self-deleting, window closed under it") << true << "window" << int(QDialog::Rejected);
    }

    void resumesWithTheAnswer()
    {
        QFETCH(bool, deletesItself);
        QFETCH(QString, gesture);
        QFETCH(int, expected);
        QPointer<AnswerDialog> dialog = new AnswerDialog(m_window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose, deletesItself);
        auto outcome = std::make_shared<DialogWaitOutcome>();
        // A QCoro task starts running when called, so the dialog is already opened when this
        // returns. The dropped task does not cancel the coroutine.
        awaitAnswer(dialog, outcome);
        QVERIFY(!outcome->resumed);
        QTRY_VERIFY(dialog->isVisible());

        const bool resumed = LiveLoop::run(
            [&] {
                if (gesture == QLatin1String("save"))
                    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
                else if (gesture == QLatin1String("escape"))
                    QTest::keyClick(dialog, Qt::Key_Escape);
                else
                    m_window.reset();
            },
            [&] { return outcome->resumed; });
        QVERIFY(resumed);
        // A dialog destroyed without an answer may leave no result; that is counted as Rejected,
        // as the window row expects.
        QCOMPARE(outcome->result.value_or(int(QDialog::Rejected)), expected);
        if (expected == QDialog::Accepted) {
            QVERIFY(outcome->dialogThereOnResume);
            QCOMPARE(outcome->answerRead, QStringLiteral("dipilih"));
        }
        // Its own deletion still comes, after the awaiter has read it.
        if (deletesItself && m_window)
            QTRY_VERIFY(dialog.isNull());
        // Removes the dialog in the row that keeps it; where it is already gone the guarded
        // pointer is null and delete does nothing.
        delete dialog.data();
    }

    void pageGoneResumes()
    {
        auto *page = new QWidget(m_window.get());
        bool resumed = false;
        // Everything comes in as parameters, not captures: parameters are copied into the
        // coroutine's frame, while captures would live in the lambda object.
        auto waitForPage = [](QWidget *watched, bool *flag) -> QCoro::Task<void> {
            co_await DialogWait::destroyed(watched);
            *flag = true;
        };
        waitForPage(page, &resumed);
        QVERIFY(!resumed);
        // deleteLater() takes effect only once an event loop runs, so the page outlives the check
        // above and dies inside the loop.
        QVERIFY(LiveLoop::run([page] { page->deleteLater(); }, [&resumed] { return resumed; }));
    }
};

QIV_TEST_CLASS(TestDialogWait)
#include "tst_dialog_wait.moc"

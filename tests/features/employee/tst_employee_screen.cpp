/*
 * Drives the employee screen and its form with simulated keys and clicks, then checks what comes
 * out: rows in a scratch database, items handed to the upload, rows in sync_queue and the snack
 * bar notice. init() builds a fresh store and the objects on top of it; collaborators() passes
 * these to the screen together with small lambdas that stand in for sign-in, upload and the two
 * dialogs. The lambdas read and write the fixture's fields, so a test sets the role and seeds its
 * users first, makes the screen next and inspects the recorded uploads and confirmations last.
 */
#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "config/preferences.h"
#include "features/employee/employee_form_dialog.h"
#include "features/employee/employee_screen.h"
#include "models/mock_data.h"
#include "services/staff/stored_employee_records.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/staff/staff_store.h"
#include "support/cloud_fixture.h"
#include "support/fake_employee_records.h"
#include "support/scratch_store.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "utils/clock.h"
#include "utils/json_util.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

// QTest calls init() before and cleanup() after each test slot, and once per row for slots with a
// _data partner, so no test sees another's rows or recordings.
class TestEmployeeScreen : public QObject
{
    Q_OBJECT

private:
    // Declared ahead of the objects built on it, so that it is also destroyed after them.
    ScratchStore m_store;
    std::unique_ptr<MockData> m_staff;
    std::unique_ptr<StaffStore> m_employees;
    std::unique_ptr<StoredEmployeeRecords> m_records;
    // An empty role stands for nobody signed in. It is read each time the screen asks, not copied
    // when the screen is made.
    QString m_signedInRole;
    bool m_uploadAnswer = true;
    // Items as the fake upload received them, each with the upload type added under "type".
    QList<OrderedJson> m_uploads;
    // One "title|message" entry for each question the screen asked before a delete.
    QStringList m_confirmations;

    // Usable only while m_store is open, that is from init() to cleanup().
    sql::Database &db() { return *m_store.db()->database(); }

    // A missing key and a value that is not a string both give "<missing>", so a wrong item shows
    // up as a failed comparison. Numbers need a direct check, as with "deleted" in
    // pageWorksOverItsRecords().
    static QString text(const OrderedJson &item, const char *key)
    {
        return item.contains(key) && item[key].is_string() ? QString::fromStdString(item[key].get<std::string>())
                                                           : QStringLiteral("<missing>");
    }

    // Seeds a user with a fixed phone and the PIN 1111. Number and e-mail are null unless given,
    // which the tests for proposed numbers and generated addresses depend on.
    void addUser(const QString &id, const QString &name, const QString &role, const QVariant &nip = QVariant(),
        const QVariant &email = QVariant())
    {
        // Phone and PIN are literals in the SQL, so the five bound values follow the remaining
        // columns: id, name, email, role, nip.
        const auto done = db().prepare("INSERT INTO users (id, name, email, phone, role, pin, nip) "
                                       "VALUES (?, ?, ?, '0811', ?, '1111', ?)")
                              .bindAll(id, name, email, role, nip)
                              .exec();
        QVERIFY2(done.isOk(), qPrintable(done.error().message));
    }

    // The result holds raw pointers to fixture objects and lambdas that capture this. A screen
    // made from it has to be gone before cleanup() frees them, which holds while screens are
    // locals of a test.
    EmployeeScreen::Collaborators collaborators(bool fakeUpload = true, ApiSyncService *cloud = nullptr)
    {
        EmployeeScreen::Collaborators with;
        with.records = m_records.get();
        with.cloud = cloud;
        // The id "me" matches no seeded row, so the signed-in user is never one of the listed
        // employees.
        with.signedInUser = [this]() -> std::optional<User> {
            if (m_signedInRole.isEmpty())
                return std::nullopt;
            User user;
            user.id = QStringLiteral("me");
            user.name = QStringLiteral("Me");
            user.role = m_signedInRole;
            return user;
        };
        if (fakeUpload) {
            // There is no co_await, so the task finishes within the call and a test may check the
            // result right after the click. The item is taken by value; adding "type" changes only
            // this copy.
            with.upload = [this](OrderedJson item, QString type) -> QCoro::Task<bool> {
                item["type"] = type.toStdString();
                m_uploads.append(item);
                const bool answer = m_uploadAnswer;
                co_return answer;
            };
        }
        // Agrees at once, so a delete runs through without a modal dialog waiting for input.
        with.confirmDelete = [this](QWidget *, const QString &title, const QString &message) {
            m_confirmations.append(title + QLatin1Char('|') + message);
            return true;
        };
        with.chooseImage = [](QWidget *) { return QString(); };
        with.staff = m_staff.get();
        return with;
    }

    // Without the fake upload the screen uploads through `cloud`.
    std::unique_ptr<EmployeeScreen> makeScreen(bool fakeUpload = true, ApiSyncService *cloud = nullptr)
    {
        auto screen = std::make_unique<EmployeeScreen>(collaborators(fakeUpload, cloud));
        screen->resize(1000, 700);
        // A child widget reports isVisible() only when its ancestors are shown, and the tests
        // check that for forms and labels.
        screen->show();
        return screen;
    }

    // Gives the cards now drawn, in child order, which need not be the list order. The pointers
    // are good only until the screen draws its cards again, so ask anew after a search, save or
    // delete.
    static QList<QWidget *> cards(EmployeeScreen &screen)
    {
        // Cards of an earlier drawing are deleted later; let that happen first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QWidget *> shown;
        for (QWidget *card : screen.findChildren<QWidget *>(QStringLiteral("employeeCard"))) {
            if (!card->property("employeeId").toString().isEmpty() && card->parentWidget())
                shown.append(card);
        }
        return shown;
    }

    // Gives null when no card has the id, for instance when the search hides it. Callers that use
    // the result directly need a row that is on show.
    static QWidget *cardOf(EmployeeScreen &screen, const QString &id)
    {
        for (QWidget *card : cards(screen)) {
            if (card->property("employeeId").toString() == id)
                return card;
        }
        return nullptr;
    }

    // Gives the message showing now, or an empty string when the window has no bar or the bar
    // shows nothing.
    static QString lastNotice(QWidget *context)
    {
        QivSnackBar *bar = QivSnackBar::forWindow(context);
        return bar && bar->current() ? bar->current()->message : QString();
    }

    // Types key by key, so the fields' own input limits apply as they do for a user; the tests for
    // letters and for long PINs need this. Each field is cleared first because keyClicks() adds to
    // the text already there, as in a form opened for editing.
    static void fill(EmployeeFormDialog *form, const QString &name, const QString &pin)
    {
        auto *nameField = form->findChild<QLineEdit *>(QStringLiteral("nameField"));
        nameField->clear();
        QTest::keyClicks(nameField, name);
        auto *pinField = form->findChild<QLineEdit *>(QStringLiteral("pinField"));
        pinField->clear();
        QTest::keyClicks(pinField, pin);
    }

    // Returns when the click is handled, which can be before the save is over. With a real upload
    // the form is still saving at that point and the test has to wait.
    static void pressSave(EmployeeFormDialog *form)
    {
        QTest::mouseClick(form->findChild<QAbstractButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
    }

    // Each entry reads "type|payload|status", in rowid order. Cutting the payload out again at the
    // bars works as long as the payload holds no bar itself.
    QStringList queueRows()
    {
        QStringList rows;
        sql::Statement select = db().prepare("SELECT type, payload, status FROM sync_queue ORDER BY rowid");
        while (select.step() == sql::Step::Row)
            rows.append(select.text(0) + QLatin1Char('|') + select.text(1) + QLatin1Char('|') + select.text(2));
        return rows;
    }

private Q_SLOTS:
    void init()
    {
        m_store.open(QStringLiteral("employee"));
        m_staff = std::make_unique<MockData>(*m_store.prefs());
        m_employees = std::make_unique<StaffStore>(*m_store.db());
        m_records = std::make_unique<StoredEmployeeRecords>(*m_employees);
        // The owner has the widest rights here, so tests that are not about roles can add, edit
        // and delete.
        m_signedInRole = QStringLiteral("owner");
        m_uploadAnswer = true;
        m_uploads.clear();
        m_confirmations.clear();
        // Proposed employee numbers contain the date. Fixing the clock makes them predictable:
        // with 12 rows stored the next one is QIV-20250107-13.
        Clock::setFixed(QDateTime(QDate(2025, 1, 7), QTime(10, 0)));
    }
    void cleanup()
    {
        // The fixed time is global to the clock and would otherwise carry over into whatever runs
        // next.
        Clock::reset();
        m_staff.reset();
        // Taken down in reverse of init(): the records are built on the staff store, and that on
        // the database closed last.
        m_records.reset();
        m_employees.reset();
        m_store.close();
    }

    void loadFillsListAndSharedUsers()
    {
        // Budi is inserted first but Ani is expected at index 0, so the test also shows that the
        // list does not follow insertion order.
        addUser("u2", "Budi", "waiter");
        addUser("u1", "Ani", "cashier");
        // A NULL PIN has to arrive as no value, distinct from an empty string.
        const auto done = db().prepare("UPDATE users SET pin = NULL WHERE id = 'u2'").exec();
        QVERIFY(done.isOk());
        auto screen = makeScreen();

        QCOMPARE(screen->employees().size(), 2);
        QCOMPARE(m_staff->users().size(), 2);
        QCOMPARE(m_staff->users().at(0).name, QStringLiteral("Ani"));
        QCOMPARE(m_staff->users().at(0).pin, std::optional<QString>(QStringLiteral("1111")));
        QCOMPARE(m_staff->users().at(1).pin, std::nullopt);
        QCOMPARE(
            cardOf(*screen, "u2")->findChild<QLabel *>(QStringLiteral("cardRole"))->text(), QStringLiteral("Waiter"));

        // The search ignores case, and the proposed number counts every row.
        QTest::keyClicks(screen->findChild<QLineEdit *>(QStringLiteral("searchField")), QStringLiteral("BU"));
        QCOMPARE(cards(*screen).size(), 1);
        QVERIFY(cardOf(*screen, "u2"));
        EmployeeFormDialog *form = screen->showEmployeeFormDialog();
        // Two rows are stored, so the number ends in 3 although the search leaves a single card;
        // counting cards would give 2.
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("nipLabel"))->text(), QStringLiteral("NIP: QIV-20250107-3"));
    }

    void addStoresTrimmedNameAndGeneratedEmail()
    {
        // Twelve rows bring the next number to 13, which also covers a suffix of two digits.
        for (int i = 0; i < 12; ++i)
            addUser(QStringLiteral("e%1").arg(i), QStringLiteral("Staff %1").arg(i), "staff");
        auto screen = makeScreen();
        EmployeeFormDialog *form = screen->showEmployeeFormDialog();
        // Becomes null if the dialog is deleted on closing, so the wait below never touches a dead
        // form.
        QPointer<EmployeeFormDialog> guard(form);
        QCOMPARE(form->nip(), QStringLiteral("QIV-20250107-13"));
        fill(form, QStringLiteral("  Kasir  Pagi "), QStringLiteral("4321"));
        pressSave(form);

        QTRY_VERIFY(!guard || !guard->isVisible());
        sql::Statement select = db().prepare("SELECT id, name, email, role, pin, nip FROM users WHERE nip = ?");
        select.bindAll(QStringLiteral("QIV-20250107-13"));
        QCOMPARE(select.step(), sql::Step::Row);
        const QString id = select.text(0);
        // Only the outer blanks go; the double space inside the name stays. The generated address
        // drops every blank and the capitals, giving "kasirpagi".
        QCOMPARE(select.text(1), QStringLiteral("Kasir  Pagi"));
        QCOMPARE(select.text(2), QStringLiteral("kasirpagi@karyawan.qivpos.local"));
        // No role chip was clicked, so this is the role a new form starts with.
        QCOMPARE(select.text(3), QStringLiteral("cashier"));
        QCOMPARE(select.text(4), QStringLiteral("4321"));

        QCOMPARE(m_uploads.size(), 1);
        const OrderedJson &item = m_uploads.first();
        QCOMPARE(text(item, "id"), id);
        QCOMPARE(text(item, "sync_id"), id);
        QCOMPARE(text(item, "email"), QStringLiteral("kasirpagi@karyawan.qivpos.local"));
        QCOMPARE(text(item, "nip"), QStringLiteral("QIV-20250107-13"));
        QCOMPARE(text(item, "type"), QStringLiteral("employee"));
        // An upload that succeeds leaves nothing to send later.
        QVERIFY(queueRows().isEmpty());
        // The notice quotes the name as typed, blanks included, not the trimmed name that was
        // stored.
        QCOMPARE(lastNotice(screen.get()), QStringLiteral("✅ Karyawan \"  Kasir  Pagi \" berhasil ditambahkan!"));
        QCOMPARE(screen->employees().size(), 13);
    }

    void formRefusesBadInput_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typedPin");
        QTest::addColumn<QString>("notice");
        // The PIN is valid here, so the notice can only come from the check on the name.
        QTest::newRow("blank name") << "   "
                                    << "1234"
                                    << "⚠️ Nama karyawan wajib diisi!";
        QTest::newRow("3 digits") << "Ani"
                                  << "123"
                                  << "⚠️ PIN harus 4 digit!";
        QTest::newRow("no PIN") << "Ani"
                                << ""
                                << "⚠️ PIN harus 4 digit!";
        // The field drops the letters and keeps "12", which then fails as too short.
        QTest::newRow("letters are not typed") << "Ani"
                                               << "12ab"
                                               << "⚠️ PIN harus 4 digit!";
    }
    void formRefusesBadInput()
    {
        QFETCH(QString, name);
        QFETCH(QString, typedPin);
        QFETCH(QString, notice);
        auto screen = makeScreen();
        EmployeeFormDialog *form = screen->showEmployeeFormDialog();
        fill(form, name, typedPin);
        pressSave(form);

        QCOMPARE(lastNotice(screen.get()), notice);
        // A refused form stays open and is not left in the saving state, so the user can correct
        // it and press save again.
        QVERIFY(form->isVisible());
        QVERIFY(!form->isSaving());
        QVERIFY(m_uploads.isEmpty());
        QVERIFY(screen->employees().isEmpty());
    }

    void pinFieldTakesFourDigits()
    {
        auto screen = makeScreen();
        EmployeeFormDialog *form = screen->showEmployeeFormDialog();
        fill(form, QStringLiteral("Ani"), QStringLiteral("123456"));
        // Six digits are typed and the field stops taking them after the fourth.
        QCOMPARE(form->pin(), QStringLiteral("1234"));
    }

    void editKeepsStoredNumberAndUnofferedRole()
    {
        addUser("u1", "Ani", "cashier");
        addUser("u9", "Olga", "admin", QStringLiteral("QIV-1"), QStringLiteral("olga@outlet.id"));
        auto screen = makeScreen();

        // No stored number: proposed in the form and the upload, not stored.
        EmployeeFormDialog *form = screen->showEmployeeFormDialog(screen->employees().at(0));
        // Two rows are stored, so the proposal ends in 3, even though this is an edit and adds no
        // row.
        QCOMPARE(form->nip(), QStringLiteral("QIV-20250107-3"));
        fill(form, QStringLiteral(" Ani Rahma "), QStringLiteral("2222"));
        QTest::mouseClick(form->findChild<QAbstractButton *>(QStringLiteral("roleChip_waiter")), Qt::LeftButton);
        pressSave(form);
        // Checked without waiting, which works because the fake upload finishes inside the click.
        QCOMPARE(lastNotice(screen.get()), QStringLiteral("✅ Karyawan berhasil diperbarui!"));
        sql::Statement ani = db().prepare("SELECT name, role, pin, nip, email FROM users WHERE id = 'u1'");
        QCOMPARE(ani.step(), sql::Step::Row);
        QCOMPARE(ani.text(0), QStringLiteral("Ani Rahma"));
        QCOMPARE(ani.text(1), QStringLiteral("waiter"));
        QCOMPARE(ani.text(2), QStringLiteral("2222"));
        // The row keeps its NULL number and e-mail, while the upload carries the proposed number
        // and an address built from the new name.
        QVERIFY(ani.isNull(3));
        QVERIFY(ani.isNull(4));
        QCOMPARE(text(m_uploads.last(), "nip"), QStringLiteral("QIV-20250107-3"));
        QCOMPARE(text(m_uploads.last(), "email"), QStringLiteral("anirahma@karyawan.qivpos.local"));

        // An administrator's row: no chip selected, role and e-mail kept.
        const EmployeeRecord olga = screen->employees().at(1);
        // Ani Rahma still comes before Olga after the rename; this check stops the test if index 1
        // were someone else.
        QCOMPARE(olga.id, QStringLiteral("u9"));
        form = screen->showEmployeeFormDialog(olga);
        // Goes by the name prefix instead of a fixed list of roles, so a chip added later is
        // covered too.
        for (auto *chip : form->findChildren<QAbstractButton *>()) {
            if (chip->objectName().startsWith(QLatin1String("roleChip_")))
                QVERIFY2(!chip->isChecked(), qPrintable(chip->objectName()));
        }
        // Saved with no field touched, so the values loaded from the row must pass the form's
        // checks by themselves.
        pressSave(form);
        sql::Statement kept = db().prepare("SELECT role, nip FROM users WHERE id = 'u9'");
        QCOMPARE(kept.step(), sql::Step::Row);
        QCOMPARE(kept.text(0), QStringLiteral("admin"));
        QCOMPARE(kept.text(1), QStringLiteral("QIV-1"));
        QCOMPARE(text(m_uploads.last(), "email"), QStringLiteral("olga@outlet.id"));
        QCOMPARE(text(m_uploads.last(), "role"), QStringLiteral("admin"));
    }

    void buttonsFollowSignedInRole_data()
    {
        QTest::addColumn<QString>("signedIn");
        QTest::addColumn<QStringList>("editable");
        QTest::addColumn<QStringList>("deletable");
        // The ids are the first letters of the names seeded in the test. An owner may edit all
        // four rows and delete all but the owner's.
        QTest::newRow("owner") << "owner" << QStringList { "a", "c", "m", "o" } << QStringList { "a", "c", "m" };
        QTest::newRow("Owner, other case")
            << "Owner" << QStringList { "a", "c", "m", "o" } << QStringList { "a", "c", "m" };
        // Managers and admins may edit the cashier and the manager, but not the admin or the
        // owner, and may delete nobody.
        QTest::newRow("manager") << "manager" << QStringList { "c", "m" } << QStringList {};
        QTest::newRow("admin") << "admin" << QStringList { "c", "m" } << QStringList {};
    }
    void buttonsFollowSignedInRole()
    {
        QFETCH(QString, signedIn);
        QFETCH(QStringList, editable);
        QFETCH(QStringList, deletable);
        addUser("a", "Adi", "admin");
        addUser("c", "Cici", "cashier");
        addUser("m", "Maya", "manager");
        addUser("o", "Oscar", "owner");
        m_signedInRole = signedIn;
        auto screen = makeScreen();

        QStringList edits;
        QStringList deletes;
        for (QWidget *card : cards(*screen)) {
            const QString id = card->property("employeeId").toString();
            if (card->findChild<QAbstractButton *>(QStringLiteral("editButton")))
                edits.append(id);
            if (auto *remove = card->findChild<QAbstractButton *>(QStringLiteral("deleteButton"))) {
                QCOMPARE(remove->toolTip(), QStringLiteral("Hapus Karyawan"));
                deletes.append(id);
            }
        }
        // The expected lists are in alphabetical order, while the cards come in whatever order the
        // widgets have.
        edits.sort();
        deletes.sort();
        QCOMPARE(edits, editable);
        QCOMPARE(deletes, deletable);
        // The rule holds for the form itself too, not only for the buttons.
        QCOMPARE(screen->showEmployeeFormDialog(screen->employees().at(0)) != nullptr, editable.contains("a"));
    }

    void pageRefusesOtherRoles_data()
    {
        QTest::addColumn<QString>("signedIn");
        QTest::newRow("cashier") << "cashier";
        QTest::newRow("staff") << "staff";
        // The empty role makes the signedInUser lambda return no user at all.
        QTest::newRow("nobody") << "";
    }
    void pageRefusesOtherRoles()
    {
        QFETCH(QString, signedIn);
        // With a row in the table, an empty page can only come from the refusal and not from a
        // lack of employees.
        addUser("c", "Cici", "cashier");
        m_signedInRole = signedIn;
        auto screen = makeScreen();

        QVERIFY(screen->isRefused());
        QVERIFY(screen->findChild<QLabel *>(QStringLiteral("refusalLabel"))->isVisible());
        QVERIFY(cards(*screen).isEmpty());
        QVERIFY(!screen->showEmployeeFormDialog());
    }

    void deleteQueuesOneRow()
    {
        addUser("c", "Cici", "cashier");
        addUser("o", "Oscar", "owner");
        auto screen = makeScreen();
        QTest::mouseClick(
            cardOf(*screen, "c")->findChild<QAbstractButton *>(QStringLiteral("deleteButton")), Qt::LeftButton);

        QCOMPARE(m_confirmations, QStringList { "Hapus Karyawan|Yakin ingin menghapus Cici?" });
        const QStringList rows = queueRows();
        QCOMPARE(rows.size(), 1);
        // Compared as whole text, so the order of the keys matters as well, and "deleted" has to
        // be the number 1, not true.
        QCOMPARE(rows.first(), QStringLiteral("employee|{\"id\":\"c\",\"sync_id\":\"c\",\"deleted\":1}|pending"));
        QCOMPARE(screen->employees().size(), 1);
        QCOMPARE(lastNotice(screen.get()), QStringLiteral("Karyawan dihapus"));

        // An owner's row is never deleted, whatever calls for it.
        screen->confirmDelete(screen->employees().first());
        // Called directly because the owner's card has no delete button to click. The queue still
        // holds just Cici's row and Oscar stays listed.
        QCOMPARE(queueRows().size(), 1);
        QCOMPARE(screen->employees().size(), 1);
    }

    // The page lists what its records hand it and reports their failures.
    void pageWorksOverItsRecords()
    {
        // Declared before the screen, so it outlives the screen that points to it.
        FakeEmployeeRecords records;
        records.rows = { { "u1", "Ani", "ani@x.id", "0811", "cashier", QStringLiteral("1111"), "QIV-1", "", "" },
            { "u2", "Budi", "", "", "waiter", std::nullopt, "", "", "" } };
        EmployeeScreen::Collaborators with = collaborators();
        // Replaces the database-backed records, so the screen's rows, deletes and failures all
        // come from the fake.
        with.records = &records;
        EmployeeScreen screen(with);
        screen.resize(1000, 700);
        screen.show();
        QCOMPARE(screen.employees(), records.rows);
        QCOMPARE(m_staff->users().size(), 2);
        QCOMPARE(m_staff->users().at(1).name, QStringLiteral("Budi"));
        QCOMPARE(cardOf(screen, "u1")->findChild<QLabel *>(QStringLiteral("cardNip"))->text(), "QIV-1");

        screen.confirmDelete(screen.employees().first());
        QCOMPARE(screen.employees().size(), 1);
        QCOMPARE(records.queued.size(), 1);
        const OrderedJson deletion = JsonUtil::parse(records.queued.first()).value();
        QCOMPARE(text(deletion, "id"), QStringLiteral("u1"));
        // Compared directly because text() would give "<missing>" for a number.
        QVERIFY(deletion["deleted"] == 1);

        // From here on the records report this error, so the save below fails before anything is
        // stored.
        records.failure = QStringLiteral("disk full");
        EmployeeFormDialog *form = screen.showEmployeeFormDialog();
        fill(form, QStringLiteral("Dewi"), QStringLiteral("5678"));
        pressSave(form);
        QTRY_COMPARE(lastNotice(&screen), QStringLiteral("❌ Gagal menyimpan: disk full"));
        QVERIFY(form->isVisible());
        QVERIFY(!form->isSaving());
        // The local save comes before the upload, so an employee who could not be stored is not
        // sent either.
        QVERIFY(m_uploads.isEmpty());
        QCOMPARE(screen.employees().size(), 1);
    }

    void failedDeleteKeepsRow()
    {
        addUser("c", "Cici", "cashier");
        auto screen = makeScreen();
        // Without the table the deletion cannot be queued. The user must then stay in place, or
        // the row would vanish here with nothing left to tell the cloud about it.
        QVERIFY(db().prepare("DROP TABLE sync_queue").exec().isOk());
        screen->confirmDelete(screen->employees().first());

        sql::Statement count = db().prepare("SELECT count(*) FROM users");
        QCOMPARE(count.step(), sql::Step::Row);
        QCOMPARE(count.integer(0), 1);
        // Only the start is compared, since the rest is the error text that the failure brings
        // with it.
        QVERIFY(lastNotice(screen.get()).startsWith(QStringLiteral("❌ Gagal menghapus: ")));
    }

    void failedUploadIsQueued()
    {
        // The cloud fixture brings its own preferences; the database stays.
        CloudFixture cloud;
        QVERIFY(cloud.isReady());
        cloud.signIn(QStringLiteral("token-1"));
        cloud.cloud().setAnswer(
            "POST", QStringLiteral("/sync/upload"), StandInCloud::Answer::json(500, R"({"message":"down"})"));
        // Caps a request at 2 seconds, well inside the 10 seconds that the wait below allows for
        // the form to close.
        cloud.client().setTimeoutCap(2000ms);
        auto screen = makeScreen(false, &cloud.api());
        EmployeeFormDialog *form = screen->showEmployeeFormDialog();
        QPointer<EmployeeFormDialog> guard(form);
        fill(form, QStringLiteral("Dewi"), QStringLiteral("5678"));
        pressSave(form);
        // Unlike the fake, this upload needs the event loop to get its answer, so the form is
        // still saving right after the click.
        QVERIFY(form->isSaving());

        QTRY_VERIFY_WITH_TIMEOUT(!guard || !guard->isVisible(), 10000);
        // One request means that the failed upload is not repeated while the form is open; the
        // queue row takes over.
        QCOMPARE(cloud.cloud().requests("POST", QStringLiteral("/sync/upload")).size(), 1);
        // The user sees plain success despite the 500 answer, because the employee is stored
        // locally and the upload is kept in the queue.
        QCOMPARE(lastNotice(screen.get()), QStringLiteral("✅ Karyawan \"Dewi\" berhasil ditambahkan!"));
        const QStringList rows = queueRows();
        QCOMPARE(rows.size(), 1);
        const QString payload = rows.first().section(QLatin1Char('|'), 1, 1);
        const OrderedJson item = JsonUtil::parse(payload).value();
        const QString id = screen->employees().first().id;
        QCOMPARE(text(item, "id"), id);
        QCOMPARE(text(item, "name"), QStringLiteral("Dewi"));
        QCOMPARE(text(item, "pin"), QStringLiteral("5678"));
        QCOMPARE(text(item, "email"), QStringLiteral("dewi@karyawan.qivpos.local"));
        QVERIFY(rows.first().startsWith(QStringLiteral("employee|")));
        QVERIFY(rows.first().endsWith(QStringLiteral("|pending")));
    }

    // Set QIV_UI_SCREENSHOTS to a folder to look at the screen by eye.
    void screenshot()
    {
        const ScreenshotFolder shots(*this);
        // QSKIP returns from the slot, so nothing below runs in an ordinary test run.
        if (!shots.isWanted())
            QSKIP("QIV_UI_SCREENSHOTS not set");
        addUser("a", "Adi Saputra", "admin", QStringLiteral("QIV-20240101-1"));
        addUser("c", "Cici", "cashier", QStringLiteral("QIV-20240101-2"));
        // The rows mix roles and leave some without a number, so the picture shows both kinds of
        // card.
        addUser("m", "Maya", "manager");
        addUser("o", "Oscar", "owner");
        addUser("k", "Koki", "kitchen");
        auto screen = makeScreen();
        // Lets pending layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        shots.save(*screen, QStringLiteral("employee.png"));
        EmployeeFormDialog *form = screen->showEmployeeFormDialog(screen->employees().at(1));
        QCoreApplication::processEvents();
        shots.save(*form, QStringLiteral("employee-form.png"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc has to be included
// after it, where the full class is known.
QIV_TEST_CLASS(TestEmployeeScreen)
#include "tst_employee_screen.moc"

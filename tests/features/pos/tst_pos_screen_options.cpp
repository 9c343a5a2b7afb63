#include "features/pos/pos_screen.h"
#include "features/pos/widgets/availability_panel.h"
#include "features/pos/widgets/category_products_sheet.h"
#include "features/pos/widgets/commission_employee_picker.h"
#include "features/pos/widgets/custom_item_dialog.h"
#include "features/pos/widgets/extras_option_tile.h"
#include "features/pos/widgets/extras_selection_dialog.h"
#include "features/pos/widgets/nego_price_dialog.h"
#include "features/pos/widgets/package_review_dialog.h"
#include "features/pos/widgets/pos_snack_notice.h"
#include "features/pos/widgets/product_card.h"
#include "features/pos/widgets/product_grid_view.h"
#include "features/pos/widgets/product_quick_menu_dialog.h"
#include "features/products/product_form_dialog.h"
#include "providers/auth_provider.h"
#include "providers/role_permissions.h"
#include "services/pos/cart_rules.h"
#include "services/pos/catalogue_rules.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/database_stores.h"
#include "support/extras_seed.h"
#include "support/log_capture.h"
#include "support/optional_metatypes.h"
#include "support/sample_catalogue.h"
#include "support/seed_sql.h"
#include "support/test_registry.h"
#include "support/ui/pos_screen_rig.h"
#include "ui/widgets/screenshot_scope.h"
#include "utils/clock.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using Answer = StandInCloud::Answer;

namespace {

QString optionsLabel(QWidget *parent, const QString &name)
{
    const QList<QLabel *> labels = parent->findChildren<QLabel *>(name);
    return labels.isEmpty() ? QStringLiteral("<none>") : labels.constLast()->text();
}

} // namespace

// Package products, the negotiated price, the product quick menu and custom
// items, driven through the selling screen over a seeded database.
class TestPosScreenOptions : public QObject
{
    Q_OBJECT

    std::unique_ptr<PosScreenRig> m_rig;
    // Has to outlive m_auth, which is handed a raw pointer to it in signInAs().
    std::unique_ptr<RolePermissions> m_permissions;
    // Stays null in tests that don't call signInAs(), and the screen is then built with a null
    // auth.
    std::unique_ptr<AuthProvider> m_auth;
    // The rows handed to the recording form opener in screen(), one entry per opening, so its size
    // tells whether a form was asked for.
    QList<QVariantMap> m_formsOpened;
    // The callback of the latest form opening. Calling it plays the part of a form that has just
    // saved.
    std::function<void()> m_formSaved;

    void exec(const QByteArray &sqlText, const QVariantList &values = {})
    {
        SeedSql::exec(m_rig->database(), sqlText, values);
    }

    // The row id is the two ids joined, so "pk" and "b" give "pkb". Adding the same component
    // twice to one package would repeat that id; more units go into the quantity instead.
    void packageItem(const QString &packageId, const QString &componentId, double quantity, int sortOrder)
    {
        exec("INSERT INTO product_package_items (id, packageProductId, componentProductId, quantity, sortOrder) "
             "VALUES (?, ?, ?, ?, ?)",
            { packageId + componentId, packageId, componentId, quantity, sortOrder });
    }

    // A signed-in employee of that role, restored the way a restart restores one.
    void signInAs(const QString &role)
    {
        // The user row and the remembered id have to be stored before AuthProvider is built,
        // because the provider finds its user from them while ready() is awaited. The fixed id
        // "u1" allows one sign-in per test database.
        exec("INSERT INTO users (id, name, email, role, pin) VALUES ('u1', 'Rina', NULL, ?, '1234')", { role });
        m_rig->preferences().setString(QStringLiteral("lastActiveUserId"), QStringLiteral("u1"));
        m_permissions = std::make_unique<RolePermissions>(m_rig->database());
        m_permissions->reload();
        AuthProvider::Collaborators with;
        with.secrets = &m_rig->cloud().secrets();
        with.permissions = m_permissions.get();
        // Zero delays keep the sign-in and PIN pauses from adding to the test's running time.
        with.signInDelay = std::chrono::milliseconds(0);
        with.pinCheckDelay = std::chrono::milliseconds(0);
        m_auth = std::make_unique<AuthProvider>(m_rig->database(), m_rig->preferences(), std::move(with));
        QCoro::waitFor(m_auth->ready());
        // A failed check returns from this helper alone. The test is marked as failed, but the
        // calling function carries on with the next statement.
        QVERIFY(m_auth->currentUser());
    }

    // Call this after seeding and after signInAs(). A user signed in later would not reach the
    // screen, since m_auth.get() is read here once.
    PosScreen &screen(int width = 1100, int height = 720)
    {
        PosScreen::Collaborators with = m_rig->collaborators();
        with.auth = m_auth.get();
        with.cloud = &m_rig->cloud().api();
        // A minute is far longer than a test should take, so the debounced reload after a sync
        // stays out of the way. Otherwise it could add to loadsApplied() and upset an exact count
        // such as loads + 1 in editOpensTheProductForm.
        with.syncDebounce = std::chrono::milliseconds(60000);
        // Records the request instead of showing a form, so a test can check the row and decide
        // itself when the save happens.
        with.openProductForm = [this](QWidget *, const QVariantMap &row, std::function<void()> onSaved) {
            m_formsOpened << row;
            m_formSaved = std::move(onSaved);
        };
        return m_rig->open(std::move(with), QSize(width, height), std::nullopt);
    }

    // Skips the card and the mouse and calls the screen's tap handler with the loaded row. An id
    // that the catalogue lacks comes back as a row with an empty id, and the check then prints the
    // id asked for.
    void tap(const QString &id)
    {
        const CatalogueRow tapped = m_rig->productRow(id);
        QVERIFY2(!tapped.id.isEmpty(), qPrintable(id));
        m_rig->screen().handleProductTap(CatalogueRules::productForScan(tapped), tapped);
    }

    QList<OrderItem> lines() const { return m_rig->cartLines(); }

    // Held on its card until the quick menu opens.
    ProductQuickMenuDialog *longPress(const QString &id)
    {
        // The tile is found through the row's position in the grid's content, and ensureTile() is
        // asked for it so that the test doesn't depend on the card having been created by
        // scrolling.
        QWidget *tile = PosScreenRig::cataloguePane(m_rig->screen())
                            .grid()
                            ->ensureTile(PosScreenRig::cataloguePane(m_rig->screen())
                                             .grid()
                                             ->content()
                                             .rows.indexOf(m_rig->productRow(id)));
        if (!tile)
            return nullptr;
        // The button stays down while qWaitFor runs the event loop, which lets the hold be
        // noticed. Released at once, this would be an ordinary click. If no menu comes up before
        // the wait times out, the release still happens and the result is null.
        QTest::mousePress(tile, Qt::LeftButton);
        ProductQuickMenuDialog *menu = nullptr;
        [[maybe_unused]] const bool up
            = QTest::qWaitFor([&] { return (menu = m_rig->shownDialog<ProductQuickMenuDialog>()) != nullptr; });
        QTest::mouseRelease(tile, Qt::LeftButton);
        return menu;
    }

    // The package review of the last tap, once it is up.
    PackageReviewDialog *review()
    {
        // The wait's predicate assigns the pointer, so the pointer itself carries the outcome:
        // null after a timeout. That is why the boolean goes unused and callers check the dialog.
        PackageReviewDialog *dialog = nullptr;
        [[maybe_unused]] const bool up
            = QTest::qWaitFor([&] { return (dialog = m_rig->shownDialog<PackageReviewDialog>()) != nullptr; });
        return dialog;
    }

private Q_SLOTS:
    // Runs before each test function and each data row, so changes to products or the cart don't
    // carry over to the next one.
    void init()
    {
        m_rig = std::make_unique<PosScreenRig>(QStringLiteral("posopt"));
        m_formsOpened.clear();
        m_formSaved = nullptr;
        SampleCatalogue catalogue(m_rig->database());
        catalogue.category("c1", "Minuman");
        catalogue.product("a", "c1", "Ayam Geprek", 30000);
        catalogue.product("b", "c1", "Es Teh", 10000);
        // The three filled packages hold the same parts, one "a" at 30000 and two "b" at 10000,
        // worth 50000 together. "pk" and "pk2" cost less than that and "pk3" costs more, which
        // gives the three pricing cases in packagesPriceTheirComponents_data().
        catalogue.product("pk", "c1", "Hemat", 40000, { { "isPackage", 1 } });
        catalogue.product("pk2", "c1", "Hemat Promo", 40000, { { "isPackage", 1 }, { "discountAsPromoCost", 1 } });
        catalogue.product("pk3", "c1", "Mahal", 60000, { { "isPackage", 1 }, { "discountAsPromoCost", 1 } });
        // Gets no components below, for the refusal in packagesThatAddNothing().
        catalogue.product("kosong", "c1", "Paket Kosong", 20000, { { "isPackage", 1 } });
        // With 10 % off at most, the lowest price is 25000 - 2500 = 22500. "nego25" below may go
        // down to 25000 - 6250 = 18750.
        catalogue.product("nego", "c1", "Batik Tulis", 25000, { { "isPriceNegotiable", 1 }, { "maxDiscountPct", 10 } });
        catalogue.product(
            "nego25", "c1", "Kain Songket", 25000, { { "isPriceNegotiable", 1 }, { "maxDiscountPct", 25 } });
        // Starts as "synced" so that ownerSwitchesAProductOff can tell whether switching the
        // product off alters its sync state.
        catalogue.product("teh", "c1", "Teh Tarik", 12500, { { "sync_status", "synced" } });
        for (const char *package : { "pk", "pk2", "pk3" }) {
            // "b" is inserted first but sorted second. The tests expect "a" as the first line, so
            // an order taken from insertion instead of sortOrder would show up.
            packageItem(QString::fromLatin1(package), "b", 2, 1);
            packageItem(QString::fromLatin1(package), "a", 1, 0);
        }
    }

    // Takes things down from user to used: the screen holds a pointer to m_auth, m_auth one to
    // m_permissions, and both were built on the rig's database. Resetting the rig first would
    // leave them with references to something already destroyed.
    void cleanup()
    {
        m_rig->dropScreen();
        m_auth.reset();
        m_permissions.reset();
        m_rig.reset();
    }

    // --- packages -------------------------------------------------------------

    void packagesPriceTheirComponents_data()
    {
        QTest::addColumn<QString>("package");
        QTest::addColumn<double>("priceA");
        QTest::addColumn<double>("priceB");
        QTest::addColumn<std::optional<double>>("share");
        QTest::addColumn<double>("header");
        // The parts are worth 50000 and the package costs 40000, so each unit price is multiplied
        // by 0.8: 30000 becomes 24000 and 10000 becomes 8000. 24000 + 2 x 8000 gives the 40000
        // back, with no discount share.
        QTest::newRow("scaled to the package price") << "pk" << 24000.0 << 8000.0 << std::optional<double>() << 40000.0;
        // The parts keep their prices and the gap is carried as a discount: 30000 + 2 x 10000 -
        // 40000 = 10000. The header takes it off again and shows 40000.
        QTest::newRow("own prices, the difference as discount")
            << "pk2" << 30000.0 << 10000.0 << std::optional<double>(10000) << 40000.0;
        // At 60000 the package costs more than its parts, so the gap would be negative. No share
        // is set, and the group's total is the parts' 50000, not the package price.
        QTest::newRow("dearer than its parts: no discount")
            << "pk3" << 30000.0 << 10000.0 << std::optional<double>() << 50000.0;
    }
    void packagesPriceTheirComponents()
    {
        QFETCH(QString, package);
        QFETCH(double, priceA);
        QFETCH(double, priceB);
        QFETCH(std::optional<double>, share);
        QFETCH(double, header);
        screen();
        // A delivery service's price is for the catalogue, not for a component's share.
        m_rig->orders().setDeliveryPriceOverrides(QHash<QString, double> { { "a", 15500 } });
        tap(package);
        PackageReviewDialog *dialog = review();
        QVERIFY(dialog);
        QCOMPARE(optionsLabel(dialog, "packageReviewTitle"),
            QStringLiteral("Paket ") + m_rig->productRow(package).name.value_or(QString()));
        // The components are in the cart while the review is still open. Finishing merely closes
        // the dialog, which is why the same count is checked again at the end.
        QCOMPARE(lines().size(), 2);
        const OrderItem &a = lines().at(0);
        const OrderItem &b = lines().at(1);
        QCOMPARE(a.product.id, QStringLiteral("a"));
        QCOMPARE(a.product.price, priceA);
        QCOMPARE(b.product.price, priceB);
        QCOMPARE(b.quantity, 2.0);
        QCOMPARE(b.product.categoryName, std::optional<QString>(QStringLiteral("Minuman")));
        // The instance id is what ties the component lines together. It starts with the package's
        // product id, and what follows tells two instances of the same package apart.
        QVERIFY(a.packageInstanceId->startsWith(QStringLiteral("pkg_") + package + QLatin1Char('_')));
        QCOMPARE(b.packageInstanceId, a.packageInstanceId);
        QCOMPARE(b.packageLabel, m_rig->productRow(package).name.value_or(QString()));
        QCOMPARE(a.packageDiscountShare, share);
        QCOMPARE(b.packageDiscountShare, share);
        // The share reaches the order once, however many lines carry it.
        QCOMPARE(m_rig->orders().currentOrder()->orderDiscount(), share.value_or(0));
        // The group's total subtracts the share once although both lines carry it. For "pk2" that
        // is 30000 + 20000 - 10000 = 40000; taking it off per line would give 30000.
        QCOMPARE(CartRules::packageGroupTotal(*m_rig->orders().currentOrder(), *a.packageInstanceId), header);
        QStringList rows;
        for (QPushButton *button : dialog->rowButtons())
            rows << optionsLabel(button, "packageReviewRowName");
        QCOMPARE(rows, QStringList({ "1x Ayam Geprek", "2x Es Teh" }));
        QTest::mouseClick(dialog->finishButton(), Qt::LeftButton);
        QTRY_VERIFY(!m_rig->shownDialog<PackageReviewDialog>());
        QCOMPARE(lines().size(), 2);
    }

    void packageInstancesAndCancel()
    {
        screen();
        tap("pk");
        QTest::mouseClick(review()->finishButton(), Qt::LeftButton);
        QTRY_VERIFY(!m_rig->shownDialog<PackageReviewDialog>());
        // The same clock reading: still two packages.
        tap("pk");
        PackageReviewDialog *dialog = review();
        QCOMPARE(lines().size(), 4);
        QVERIFY(lines().at(0).packageInstanceId != lines().at(2).packageInstanceId);
        QCOMPARE(
            CartRules::packageGroupTotal(*m_rig->orders().currentOrder(), *lines().at(2).packageInstanceId), 40000.0);

        // Options on a component show in its row and stay in the package.
        const OrderItem component = lines().at(3);
        // Passing the line's own id as the last argument edits that line instead of adding
        // another, so the review still finds it at its second row.
        m_rig->orders().addItemWithModifiers(component.product, { SelectedModifier { "x1", "Less Sugar", 0 } },
            std::nullopt, component.quantity, component.id);
        QTRY_COMPARE(optionsLabel(dialog->rowButtons().at(1), "packageReviewRowDetail"), QStringLiteral("Less Sugar"));
        // Cancelling takes back the package under review, edited line included, and leaves the
        // finished one alone: four lines become two, both of the first instance.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!m_rig->shownDialog<PackageReviewDialog>());
        QCOMPARE(lines().size(), 2);
        QCOMPARE(lines().at(0).packageInstanceId, lines().at(1).packageInstanceId);

        // The review follows the engine: with its lines gone, an empty frame.
        tap("pk");
        dialog = review();
        QCOMPARE(dialog->rowButtons().size(), 2);
        // Removing one of the two components is enough to empty the review of both rows, so a
        // package doesn't stay behind in part.
        m_rig->orders().removeItem(lines().at(2).id);
        QTRY_COMPARE(dialog->rowButtons().size(), 0);
        QVERIFY(!dialog->finishButton()->isVisible());
        // With the finish button hidden, a click near the dialog's corner, away from its frame,
        // has to be able to close it.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!m_rig->shownDialog<PackageReviewDialog>());
    }

    void reviewRowsTakeOptionsAndEmployees()
    {
        // The link, the options and the commission group go in before screen(), so that the
        // catalogue it loads already knows about them.
        SampleCatalogue(m_rig->database()).extraGroupLink("b", "gula");
        ExtrasSeed seed(m_rig->database());
        seed.group("gula", "Gula", "multiple", false);
        seed.option("less", "gula", "Less Sugar", 0);
        // The true makes choosing an employee mandatory. The first JSON list names the products
        // concerned, here just "a", and the second the employees to choose from.
        seed.commissionGroup(8, "Dapur", "fixed", 1000, true, R"([{"id": "a"}])", R"([{"id": 1, "name": "Ana"}])");
        PosScreen &pos = screen();
        tap("pk");
        PackageReviewDialog *dialog = review();
        QVERIFY(dialog);
        QVERIFY(dialog->rowButtons().at(0)->findChild<QLabel *>("packageReviewMandatory"));
        QVERIFY(dialog->rowButtons().at(1)->findChild<QLabel *>("packageReviewChevron"));

        // A mandatory component without an employee holds "Selesai" back.
        QTest::mouseClick(dialog->finishButton(), Qt::LeftButton);
        QCOMPARE(m_rig->snackNotices(), QStringList { "\"Ayam Geprek\" wajib pilih karyawan komisi dulu." });
        QVERIFY(dialog->isVisible());

        // Options of a component: the line is replaced in place, package and price kept.
        const OrderItem before = lines().at(1);
        QTest::mouseClick(dialog->rowButtons().at(1), Qt::LeftButton);
        QTRY_VERIFY(PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog")
            && PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog")->isVisible());
        QTest::mouseClick(
            PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog")->tile(0, 0)->plusButton(),
            Qt::LeftButton);
        QTest::mouseClick(PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog")->saveButton(),
            Qt::LeftButton);
        QTRY_COMPARE(lines().at(1).modifiers.size(), 1);
        QCOMPARE(lines().at(1).id, before.id);
        // The scaled package price, 10000 x 0.8, has to survive the edit. Going back to the
        // catalogue price of 10000 would push the package above its 40000.
        QCOMPARE(lines().at(1).product.price, 8000.0);
        QCOMPARE(lines().at(1).quantity, 2.0);
        QCOMPARE(lines().at(1).packageInstanceId, before.packageInstanceId);
        // Product "b" is not in the commission group's list, so saving its options must not go on
        // to the employee picker.
        QVERIFY(!PosScreenRig::dialogNamed<QDialog>(pos, "commissionPickerDialog"));
        QTRY_COMPARE(optionsLabel(dialog->rowButtons().at(1), "packageReviewRowDetail"), QStringLiteral("Less Sugar"));

        // The mandatory component's employee, on that very line.
        QTest::mouseClick(dialog->rowButtons().at(0), Qt::LeftButton);
        CommissionEmployeePicker *picker = m_rig->commissionPicker();
        QVERIFY(picker);
        QTest::mouseClick(picker->employeeTiles().at(0), Qt::LeftButton);
        QTest::mouseClick(picker->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(lines().at(0).commissionUserName, std::optional<QString>(QStringLiteral("Ana")));
        QCOMPARE(lines().at(0).commissionAmount, std::optional<double>(1000));
        QTRY_COMPARE(optionsLabel(dialog->rowButtons().at(0), "packageReviewRowDetail"), QStringLiteral("👤 Ana"));
        // With an employee chosen the mandatory mark goes, and the finish button that was refused
        // earlier now closes the review.
        QVERIFY(!dialog->rowButtons().at(0)->findChild<QLabel *>("packageReviewMandatory"));
        QTest::mouseClick(dialog->finishButton(), Qt::LeftButton);
        QTRY_VERIFY(!m_rig->shownDialog<PackageReviewDialog>());
        QCOMPARE(lines().size(), 2);
    }

    void packagesThatAddNothing()
    {
        PosScreen &pos = screen();
        tap("kosong");
        QTRY_COMPARE(m_rig->snackNotices(),
            QStringList { "Paket \"Paket Kosong\" belum memiliki komponen. Atur dulu dari Dashboard." });
        QCOMPARE(pos.window()->findChildren<PosSnackNotice *>().constFirst()->background(), QColor::fromRgb(0xF59E0B));
        QVERIFY(lines().isEmpty());

        // A void approval pending: nothing added, nothing tagged, no review.
        m_rig->orders().addItem(CatalogueRules::productForScan(m_rig->productRow("teh")));
        m_rig->orders().markCurrentOrderVoidApprovalPending();
        tap("pk");
        // A dialog that should not appear gives no signal to wait for, so the event loop gets 50
        // ms in which a wrongly opened one could show up.
        QTest::qWait(50);
        QVERIFY(!m_rig->shownDialog<PackageReviewDialog>());
        QCOMPARE(lines().size(), 1);
        QVERIFY(!lines().constFirst().packageInstanceId);
    }

    // --- negotiated price ------------------------------------------------------

    void negotiatedPriceDialog()
    {
        PosScreen &pos = screen();
        tap("nego");
        NegoPriceDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_rig->shownDialog<NegoPriceDialog>()) != nullptr);
        // The floor is 25000 less 10 %, and the chips below follow the same sum: 5 % off is 23750
        // and 10 % off is 22500.
        QCOMPARE(optionsLabel(dialog, "negoMinimumNote"), QStringLiteral("Harga minimal Rp 22.500 (maks diskon 10%)"));
        auto *chip5 = dialog->findChild<QPushButton *>("negoChip5");
        auto *chip10 = dialog->findChild<QPushButton *>("negoChip10");
        QVERIFY(chip5 && chip10);
        QCOMPARE(chip5->text(), QStringLiteral("-5%\nRp 23.750"));
        QCOMPARE(chip10->text(), QStringLiteral("-10%\nRp 22.500"));
        auto *save = dialog->findChild<QPushButton *>("negoSave");
        QLineEdit *field = dialog->priceField();
        QCOMPARE(field->text(), QStringLiteral("25000"));

        // One rupiah below the floor and, further down, one above the normal price. Testing right
        // next to both limits catches a comparison that is off by one.
        field->setText("22499");
        QCOMPARE(optionsLabel(dialog, "negoError"), QStringLiteral("Minimal Rp 22.500"));
        QVERIFY(!save->isEnabled());
        field->setText("25001");
        QCOMPARE(optionsLabel(dialog, "negoError"), QStringLiteral("Tidak boleh melebihi harga normal"));
        QVERIFY(!save->isEnabled());
        // Typed as an owner writes rupiah; a comma before three digits is retyped, not sold at the normal price.
        field->setText("23.750");
        QCOMPARE(optionsLabel(dialog, "negoHeaderPrice"), QStringLiteral("Rp 23.750"));
        QVERIFY(save->isEnabled());
        field->setText("23,750");
        QCOMPARE(optionsLabel(dialog, "negoError"), QStringLiteral("Harga harus berupa angka, misalnya 15.000"));
        QVERIFY(!save->isEnabled());
        field->clear();
        QCOMPARE(optionsLabel(dialog, "negoHeaderPrice"), QStringLiteral("Rp 0"));
        QVERIFY(optionsLabel(dialog, "negoError").isEmpty());
        QVERIFY(save->isEnabled());
        // The chip writes plain digits into the field, without the thousands point, and the header
        // follows from the field as it does for typed input.
        QTest::mouseClick(chip10, Qt::LeftButton);
        QCOMPARE(field->text(), QStringLiteral("22500"));
        QVERIFY(chip10->isChecked() && !chip5->isChecked());
        QCOMPARE(optionsLabel(dialog, "negoHeaderPrice"), QStringLiteral("Rp 22.500"));

        // Closed without saving: nothing added.
        QTest::mouseClick(dialog->findChild<QAbstractButton *>("redCloseButton"), Qt::LeftButton);
        QTRY_VERIFY(!m_rig->shownDialog<NegoPriceDialog>());
        // Gives a late addition time to reach the cart before it is checked for being empty.
        QTest::qWait(20);
        QVERIFY(lines().isEmpty());

        // 0.5 %: a floor below the price, but neither note nor chips.
        Product small = CatalogueRules::productForScan(m_rig->productRow("nego"));
        small.maxDiscountPct = 0.5;
        // Built straight from an altered copy, since the seeded product allows 10 %. The floor is
        // 25000 x 0.995 = 24875.
        NegoPriceDialog half(&pos, small);
        QVERIFY(!half.findChild<QLabel *>("negoMinimumNote"));
        QVERIFY(half.quickDiscounts().isEmpty());
        QCOMPARE(half.minimumPrice(), 24875.0);
    }

    void negotiatedUnitsAreALineOfTheirOwn()
    {
        // A percentage group at 10 %, with the mandatory flag off. It is seeded before screen() so
        // that the tap on "nego25" can lead to the picker.
        ExtrasSeed(m_rig->database())
            .commissionGroup(
                9, "Toko", "percentage", 10, false, R"([{"id": "nego25"}])", R"([{"id": 4, "name": "Dewi"}])");
        screen();
        // An older line of the product at its normal price.
        m_rig->orders().addItem(CatalogueRules::productForScan(m_rig->productRow("nego25")));
        // A delivery price must not undo the agreed one.
        m_rig->orders().setDeliveryPriceOverrides(QHash<QString, double> { { "nego25", 27000 } });
        tap("nego25");
        NegoPriceDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_rig->shownDialog<NegoPriceDialog>()) != nullptr);
        // Above the 18750 floor of "nego25", and different from both the normal 25000 and the
        // delivery price of 27000, so the line's price shows which source it came from.
        dialog->priceField()->setText("20000");
        auto *plus = dialog->findChild<QPushButton *>("negoQtyPlus");
        auto *minus = dialog->findChild<QPushButton *>("negoQtyMinus");
        // The quantity starts at 1 and can't go lower. Two clicks on plus make it 3, and 3 x 20000
        // gives the 60000 shown as the total.
        QVERIFY(!minus->isEnabled());
        QTest::mouseClick(plus, Qt::LeftButton);
        QTest::mouseClick(plus, Qt::LeftButton);
        QVERIFY(minus->isEnabled());
        QCOMPARE(optionsLabel(dialog, "negoTotalLabel"), QStringLiteral("Total (3x)"));
        QCOMPARE(optionsLabel(dialog, "negoTotalAmount"), QStringLiteral("Rp 60.000"));
        QTest::mouseClick(dialog->findChild<QPushButton *>("negoSave"), Qt::LeftButton);
        // The agreed price keeps the three units out of the existing line. That older line follows
        // the delivery price to 27000 while the negotiated one stays at 20000.
        QTRY_COMPARE(lines().size(), 2);
        QCOMPARE(lines().at(0).quantity, 1.0);
        QCOMPARE(lines().at(0).product.price, 27000.0);
        QCOMPARE(lines().at(1).quantity, 3.0);
        QCOMPARE(lines().at(1).product.price, 20000.0);

        // The commission goes to the negotiated line, on its agreed unit price.
        CommissionEmployeePicker *picker = m_rig->commissionPicker();
        QVERIFY(picker);
        QTest::mouseClick(picker->employeeTiles().at(0), Qt::LeftButton);
        QTest::mouseClick(picker->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(lines().at(1).commissionUserName, std::optional<QString>(QStringLiteral("Dewi")));
        // 10 % of the agreed unit price, 20000, is 2000. The amount is per unit, not 6000 for the
        // three, and not based on 25000 or 27000.
        QCOMPARE(lines().at(1).commissionAmount, std::optional<double>(2000));
        QVERIFY(!lines().at(0).commissionUserId);
    }

    // With options: the agreed price goes on into the options dialog, which
    // takes its own quantity; no delivery price replaces it.
    void negotiatedProductWithOptions()
    {
        SampleCatalogue(m_rig->database()).extraGroupLink("nego25", "ukuran");
        ExtrasSeed seed(m_rig->database());
        seed.group("ukuran", "Ukuran", "multiple", false);
        seed.option("besar", "ukuran", "Besar", 5000);
        PosScreen &pos = screen();
        m_rig->orders().setDeliveryPriceOverrides(QHash<QString, double> { { "nego25", 27000 } });
        tap("nego25");
        NegoPriceDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_rig->shownDialog<NegoPriceDialog>()) != nullptr);
        dialog->priceField()->setText("21000");
        // Raises the quantity to 2 in the price dialog on purpose. The final line has a quantity
        // of 1, which shows that the options dialog's own quantity counts.
        QTest::mouseClick(dialog->findChild<QPushButton *>("negoQtyPlus"), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton *>("negoSave"), Qt::LeftButton);
        QTRY_VERIFY(PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog")
            && PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog")->isVisible());
        // Saving the price alone adds nothing. The line is created when the options dialog is
        // saved, so an abandoned options step leaves no half-chosen item.
        QVERIFY(lines().isEmpty());
        QTest::mouseClick(
            PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog")->tile(0, 0)->plusButton(),
            Qt::LeftButton);
        QTest::mouseClick(PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog")->saveButton(),
            Qt::LeftButton);
        QTRY_COMPARE(lines().size(), 1);
        // The option's 5000 stays with the modifier and is not added to the product price, which
        // remains the agreed 21000.
        QCOMPARE(lines().at(0).product.price, 21000.0);
        QCOMPARE(lines().at(0).quantity, 1.0);
        QCOMPARE(lines().at(0).modifiers.size(), 1);
    }

    // --- quick menu ----------------------------------------------------------------

    void cashierGetsAvailabilityOnly()
    {
        // For this role the menu has no tab bar at all, just the availability panel. The tests
        // with an owner or a manager get the second tab for editing.
        signInAs(QStringLiteral("cashier"));
        screen();
        ProductQuickMenuDialog *menu = longPress("teh");
        QVERIFY(menu);
        QVERIFY(!menu->canEdit());
        QVERIFY(!menu->tabController());
        QVERIFY(!menu->findChild<QTabBar *>());
        QCOMPARE(optionsLabel(menu, "quickMenuTitle"), QStringLiteral("Teh Tarik"));
        QVERIFY(menu->availabilityPanel()->checkBox()->isChecked());
        QCOMPARE(menu->card()->width(), ProductQuickMenuDialog::kWidth);
        menu->reject();
    }

    void ownerSwitchesAProductOff_data()
    {
        QTest::addColumn<bool>("signedInToCloud");
        QTest::newRow("online") << true;
        QTest::newRow("no token: nothing sent") << false;
    }
    void ownerSwitchesAProductOff()
    {
        QFETCH(bool, signedInToCloud);
        if (signedInToCloud)
            m_rig->cloud().signIn(QStringLiteral("tok"));
        m_rig->cloud().cloud().setAnswer("POST", "/products/toggle-availability", Answer::json(200, "{}"));
        signInAs(QStringLiteral("owner"));
        // Has to exist before the product is switched off, or the message about the failed push
        // would be missed.
        LogCapture log;
        PosScreen &pos = screen();
        ProductQuickMenuDialog *menu = longPress("teh");
        QVERIFY(menu && menu->tabController());
        QCOMPARE(menu->tabController()->tabText(0), QStringLiteral("Ketersediaan Menu"));
        QCOMPARE(menu->tabController()->tabText(1), QStringLiteral("Ubah Data Menu"));
        QCOMPARE(menu->tabController()->currentIndex(), 0);
        menu->availabilityPanel()->checkBox()->setChecked(false);
        QTest::mouseClick(menu->availabilityPanel()->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!m_rig->shownDialog<ProductQuickMenuDialog>());

        // The new state is checked in three places: the database row, the loaded catalogue and the
        // card on the grid. sync_status stays "synced" in both runs, with or without a push.
        sql::Statement stored = m_rig->sql().prepare("SELECT isAvailable, sync_status FROM products WHERE id = 'teh'");
        QCOMPARE(stored.step(), sql::Step::Row);
        QCOMPARE(stored.integer(0), 0);
        QCOMPARE(stored.text(1), QStringLiteral("synced"));
        QCOMPARE(m_rig->productRow("teh").source.value("isAvailable").toInt(), 0);
        auto *card = qobject_cast<ProductCard *>(PosScreenRig::cataloguePane(pos).grid()->ensureTile(
            PosScreenRig::cataloguePane(pos).grid()->content().rows.indexOf(m_rig->productRow("teh"))));
        QVERIFY(card);
        QVERIFY(!card->data().product.isAvailable);
        QCOMPARE(m_rig->snackNotices(), QStringList { "⏸ Menu dinonaktifkan" });
        QCOMPARE(pos.window()->findChildren<PosSnackNotice *>().constFirst()->background(), QColor::fromRgb(0xF59E0B));
        if (signedInToCloud) {
            // The request may go out after the menu has closed, so its count is waited for. The
            // body is then compared byte for byte: the flag has to be a JSON false, not the 0
            // stored in the table.
            QTRY_COMPARE(m_rig->cloud().cloud().requestCount("POST", "/products/toggle-availability"), 1);
            QCOMPARE(m_rig->cloud().cloud().requests("POST", "/products/toggle-availability").constFirst().body,
                QByteArray(R"({"product_id":"teh","is_available":false})"));
        } else {
            // Waiting for the log line first gives the zero below its meaning: by then the push
            // has been attempted and given up. Checked earlier, a count of zero could just mean
            // that it had not started.
            QTRY_VERIFY(log.contains(QStringLiteral("[POS] toggleProductAvailability push failed (offline?)")));
            QCOMPARE(m_rig->cloud().cloud().requestCount("POST", "/products/toggle-availability"), 0);
        }
        // A tap on the dimmed card is refused.
        QTest::mouseClick(card, Qt::LeftButton);
        QVERIFY(lines().isEmpty());
    }

    void switchingBackOnAndAFailedWrite()
    {
        PosScreen &pos = screen();
        QCoro::waitFor(pos.updateProductAvailability(QStringLiteral("teh"), true));
        QCOMPARE(m_rig->snackNotices(), QStringList { "✅ Menu diaktifkan kembali" });
        QCOMPARE(pos.window()->findChildren<PosSnackNotice *>().constFirst()->background(), QColor::fromRgb(0x10B981));
        // Clears the first notice, so that the list read after the next call holds the failure
        // alone.
        qDeleteAll(pos.window()->findChildren<PosSnackNotice *>());

        // With the table renamed the update can't find it and fails in SQL, while the catalogue
        // the screen has already loaded stays in memory.
        exec("ALTER TABLE products RENAME TO products_moved");
        QCoro::waitFor(pos.updateProductAvailability(QStringLiteral("teh"), false));
        const QStringList snacks = m_rig->snackNotices();
        QCOMPARE(snacks.size(), 1);
        QVERIFY2(
            snacks.constFirst().startsWith(QStringLiteral("Gagal memperbarui status: ")), qPrintable(snacks.join('|')));
        // Read from the loaded catalogue. After a failed write the product must still show as
        // available, or the screen would disagree with the stored row.
        QCOMPARE(m_rig->productRow("teh").source.value("isAvailable").toInt(), 1);
        QCOMPARE(m_rig->cloud().cloud().requestCount("POST", "/products/toggle-availability"), 0);
    }

    void sheetCardsFollowAvailability()
    {
        PosScreen &pos = screen();
        PosScreenRig::cataloguePane(pos).showCategoryProducts(QStringLiteral("c1"), QStringLiteral("Minuman"));
        QVERIFY(PosScreenRig::cataloguePane(pos).sheet());
        // The sheet has a grid of its own, apart from the one on the pane. The change is made
        // while the sheet is open, so its cards have to be updated too.
        ProductGridView *grid = PosScreenRig::cataloguePane(pos).sheet()->grid();
        QCoro::waitFor(pos.updateProductAvailability(QStringLiteral("teh"), false));
        auto *card
            = qobject_cast<ProductCard *>(grid->ensureTile(grid->content().rows.indexOf(m_rig->productRow("teh"))));
        QVERIFY(card);
        QVERIFY(!card->data().product.isAvailable);
    }

    void editOpensTheProductForm()
    {
        signInAs(QStringLiteral("manager"));
        PosScreen &pos = screen();
        ProductQuickMenuDialog *menu = longPress("teh");
        QVERIFY(menu);
        menu->tabController()->setCurrentIndex(1);
        QTest::mouseClick(menu->findChild<QPushButton *>("editMenuOpen"), Qt::LeftButton);
        QTRY_VERIFY(!m_rig->shownDialog<ProductQuickMenuDialog>());
        QCOMPARE(m_formsOpened.size(), 1);
        QCOMPARE(m_formsOpened.constFirst().value("id").toString(), QStringLiteral("teh"));
        // The form's save reloads the catalogue.
        const int loads = PosScreenRig::cataloguePane(pos).loadsApplied();
        // Stands for the form reporting its save. The reload finishes later, hence the wait, and
        // exactly one more load is expected.
        m_formSaved();
        QTRY_COMPARE(PosScreenRig::cataloguePane(pos).loadsApplied(), loads + 1);

        // The catalogue reloaded under an open menu without the product:
        // the menu closes, no form opens.
        menu = longPress("teh");
        QVERIFY(menu);
        exec("DELETE FROM products WHERE id = 'teh'");
        QCoro::waitFor(pos.loadData());
        // Confirms that the reload has dropped the product before the menu's edit button is used.
        // The menu was opened while the row still existed.
        QVERIFY(m_rig->productRow("teh").id.isEmpty());
        menu->tabController()->setCurrentIndex(1);
        QTest::mouseClick(menu->findChild<QPushButton *>("editMenuOpen"), Qt::LeftButton);
        QTRY_VERIFY(!m_rig->shownDialog<ProductQuickMenuDialog>());
        // Still the one opening from the first half of the test.
        QCOMPARE(m_formsOpened.size(), 1);
    }

    void editOpensTheRealProductForm()
    {
        signInAs(QStringLiteral("manager"));
        PosScreen::Collaborators with = m_rig->collaborators();
        with.auth = m_auth.get();
        with.syncDebounce = std::chrono::milliseconds(60000);
        CatalogueServices catalogue;
        catalogue.records = std::make_shared<OwnedCatalogueRecords>(m_rig->database());
        with.openProductForm = [catalogue](QWidget *context, const QVariantMap &row, std::function<void()> onSaved) {
            showProductFormDialog(context, std::move(onSaved), ProductRecord::fromRow(row), catalogue);
        };
        // Opens the rig's screen directly, because screen() would put the recording opener in
        // place of the real form. The lambda holds a copy of the services, and with it a share in
        // the records object, for as long as the screen keeps the opener.
        m_rig->open(std::move(with), QSize(1100, 720), std::nullopt);
        ProductQuickMenuDialog *menu = longPress("teh");
        QVERIFY(menu);
        menu->tabController()->setCurrentIndex(1);
        QTest::mouseClick(menu->findChild<QPushButton *>("editMenuOpen"), Qt::LeftButton);
        QTRY_VERIFY(!m_rig->shownDialog<ProductQuickMenuDialog>());
        ProductFormDialog *form = nullptr;
        QTRY_VERIFY((form = m_rig->shownDialog<ProductFormDialog>()) != nullptr);
        QVERIFY(form->isEdit());
        QCOMPARE(form->product()->id, QStringLiteral("teh"));
        form->reject();
    }

    // --- custom items ----------------------------------------------------------------

    void customItems()
    {
        PosScreen &pos = screen();
        // The second round repeats the first exactly, which shows two things: the dialog opens
        // with nothing left from last time, and equal items stay apart in the cart.
        for (int round = 0; round < 2; ++round) {
            pos.showCustomAmountDialog();
            CustomItemDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = m_rig->shownDialog<CustomItemDialog>()) != nullptr);
            QCOMPARE(dialog->quantity(), 1);
            QVERIFY(dialog->nameField()->text().isEmpty());
            auto *minus = dialog->findChild<QPushButton *>("customItemMinus");
            QVERIFY(!minus->isEnabled());
            // The surrounding spaces are there to be trimmed. The cart lines are compared with
            // "Jasa Cuci".
            dialog->nameField()->setText("  Jasa Cuci  ");
            // A letter O for a zero is refused in the product form's words, never sold as Rp 2.000.
            auto *priceError = dialog->findChild<QLabel *>("customItemPriceError");
            dialog->priceField()->setText("2O.000");
            QVERIFY(!dialog->addButton()->isEnabled());
            QVERIFY(priceError->isVisibleTo(dialog));
            QCOMPARE(
                priceError->text(), QStringLiteral("\u26A0\uFE0F Harga satuan harus berupa angka, misalnya 15.000!"));
            // An unreadable price counts as nothing in the total, so no amount is shown that the
            // disabled add button would not sell.
            QCOMPARE(optionsLabel(dialog, "customItemTotalAmount"), QStringLiteral("Rp 0"));
            dialog->priceField()->setText("25.000");
            QVERIFY(dialog->addButton()->isEnabled());
            QVERIFY(!priceError->isVisibleTo(dialog));
            QTest::mouseClick(dialog->findChild<QPushButton *>("customItemPlus"), Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QPushButton *>("customItemPlus"), Qt::LeftButton);
            QVERIFY(minus->isEnabled());
            QCOMPARE(optionsLabel(dialog, "customItemTotalLabel"), QStringLiteral("Total (3 × Rp 25.000)"));
            QCOMPARE(optionsLabel(dialog, "customItemTotalAmount"), QStringLiteral("Rp 75.000"));
            QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
            QTRY_VERIFY(!m_rig->shownDialog<CustomItemDialog>());
        }
        // Two items of the same name are two lines, each one line of three.
        QCOMPARE(lines().size(), 2);
        for (const OrderItem &line : lines()) {
            QCOMPARE(line.product.name, QStringLiteral("Jasa Cuci"));
            QCOMPARE(line.product.price, 25000.0);
            QCOMPARE(line.quantity, 3.0);
            QCOMPARE(line.product.categoryName, std::optional<QString>(QStringLiteral("Custom")));
            // The clock is read again here, so this holds just as long as Clock stands still
            // during the test. Both lines then carry the same product id, and they must still not
            // be merged.
            QCOMPARE(line.product.id, QStringLiteral("custom-%1").arg(Clock::currentMSecsSinceEpoch()));
            QVERIFY(!line.commissionUserId);
        }

        // Refused by the engine: the dialog closes, the cart stays.
        m_rig->orders().markCurrentOrderVoidApprovalPending();
        pos.showCustomAmountDialog();
        CustomItemDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_rig->shownDialog<CustomItemDialog>()) != nullptr);
        dialog->nameField()->setText("Titipan");
        dialog->priceField()->setText("5000");
        QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
        QTRY_VERIFY(!m_rig->shownDialog<CustomItemDialog>());
        QCOMPARE(lines().size(), 2);
    }

    void screenshots()
    {
        ScreenshotScope scope;
        // Runs on request alone. It saves pictures for people to look at and compares them with
        // nothing, so a normal run skips it.
        if (!scope.enabled())
            QSKIP("QIV_UI_SCREENSHOTS is not set");
        SampleCatalogue(m_rig->database()).extraGroupLink("b", "gula");
        ExtrasSeed seed(m_rig->database());
        seed.group("gula", "Gula", "multiple", false);
        seed.option("less", "gula", "Less Sugar", 0);
        seed.commissionGroup(8, "Dapur", "fixed", 1000, true, R"([{"id": "a"}])", R"([{"id": 1, "name": "Ana"}])");
        signInAs(QStringLiteral("owner"));
        PosScreen &pos = screen(1280, 760);
        tap("pk2");
        PackageReviewDialog *dialog = review();
        QVERIFY(dialog);
        // Lets the dialog finish showing before the picture is taken. The shorter waits further
        // down follow changes inside a dialog that is already open.
        QTest::qWait(300);
        QVERIFY(scope.save(pos.window(), "pos_package_review"));
        // Sets the employee and the option directly in the order engine, skipping both dialogs.
        // The open review follows the engine, so its rows show the completed state for the second
        // picture.
        m_rig->orders().setItemCommission(lines().at(0).id, 8, QStringLiteral("Dapur"), 1, QStringLiteral("Ana"), 1000,
            1000, QStringLiteral("fixed"));
        m_rig->orders().addItemWithModifiers(
            lines().at(1).product, { SelectedModifier { "less", "Less Sugar", 0 } }, std::nullopt, 2, lines().at(1).id);
        QTest::qWait(200);
        QVERIFY(scope.save(pos.window(), "pos_package_review_done"));
        dialog->reject();
        QTRY_VERIFY(!m_rig->shownDialog<PackageReviewDialog>());
        tap("nego");
        NegoPriceDialog *nego = nullptr;
        QTRY_VERIFY((nego = m_rig->shownDialog<NegoPriceDialog>()) != nullptr);
        // Within the allowed range of 22500 to 25000. The 20000 set afterwards is below the floor
        // and brings up the error for the second picture.
        nego->priceField()->setText("23750");
        QTest::qWait(300);
        QVERIFY(scope.save(pos.window(), "pos_nego_price"));
        nego->priceField()->setText("20000");
        QTest::qWait(100);
        QVERIFY(scope.save(pos.window(), "pos_nego_price_invalid"));
        nego->reject();
        QTRY_VERIFY(!m_rig->shownDialog<NegoPriceDialog>());
        QVERIFY(longPress("teh"));
        QTest::qWait(300);
        QVERIFY(scope.save(pos.window(), "pos_quick_menu_owner"));
        m_rig->shownDialog<ProductQuickMenuDialog>()->reject();
        QTRY_VERIFY(!m_rig->shownDialog<ProductQuickMenuDialog>());
        pos.showCustomAmountDialog();
        CustomItemDialog *custom = nullptr;
        QTRY_VERIFY((custom = m_rig->shownDialog<CustomItemDialog>()) != nullptr);
        custom->nameField()->setText("Jasa Cuci");
        custom->priceField()->setText("25.000");
        QTest::qWait(300);
        QVERIFY(scope.save(pos.window(), "pos_custom_item"));
        custom->reject();
    }
};

// Q_OBJECT stands in a .cpp here, so the generated .moc has to be included below, after the class;
// without it the class's meta-object code would be missing at link time.
QIV_TEST_CLASS(TestPosScreenOptions)
#include "tst_pos_screen_options.moc"

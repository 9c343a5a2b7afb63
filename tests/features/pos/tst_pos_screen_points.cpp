/*
 * Drives a selling screen through its menus and dialogs, then checks what the order engine holds
 * afterwards. init() seeds a fresh rig with three products. A claim test then inserts redeem
 * rules, opens the screen, puts a customer with a point balance on the order, and taps a rule in
 * the claim dialog. Results are read back from the order's lines, its pending points or pending
 * rule id, and the snack bar text. Dialogs and claim results can arrive after the call that
 * triggers them, so most checks on them poll with QTRY macros.
 */
#include "features/pos/customers/crm_modal.h"
#include "features/pos/customers/customer_list_tab.h"
#include "features/pos/pos_screen.h"
#include "features/pos/widgets/claim_point_dialog.h"
#include "features/pos/widgets/extras_option_tile.h"
#include "features/pos/widgets/extras_selection_dialog.h"
#include "features/pos/widgets/free_product_picker_dialog.h"
#include "store/catalogue/redeem_product_store.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/extras_seed.h"
#include "support/sample_catalogue.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "support/ui/pos_screen_rig.h"
#include "ui/widgets/customer_row_card.h"
#include "ui/widgets/qiv_snack_bar.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// The selling screen's customer dialog and point claim, over a real order
// engine and database.
class TestPosScreenPoints : public QObject
{
    Q_OBJECT

    std::unique_ptr<PosScreenRig> m_rig;

    // Opens the screen on the rig's collaborators, with the cloud pointer aimed at the rig's own
    // cloud object. It needs the m_rig that init() builds.
    PosScreen &screen()
    {
        // The collaborators go into a local first because cloud has to be set before the struct is
        // moved into open().
        PosScreen::Collaborators with = m_rig->collaborators();
        with.cloud = &m_rig->cloud().api();
        return m_rig->open(std::move(with), QSize(1024, 700), std::chrono::milliseconds(0));
    }

    sql::Database &db() { return m_rig->sql(); }
    // A failed QVERIFY2 returns from this helper only. The test is marked failed with the script
    // as its message, but the calling function carries on with its next statement.
    void exec(const QByteArray &script) { QVERIFY2(db().execScript(script).isOk(), script.constData()); }

    // Puts customer c1 on the current order with the given balance. The id is fixed, so call it
    // once per test. The product category "c1" from init() has the same id text but is a separate
    // record.
    void memberOrder(int points)
    {
        QVERIFY(db().prepare("INSERT INTO customers (id, name, points) VALUES ('c1', 'Budi', ?)")
                    .bindAll(points)
                    .exec()
                    .isOk());
        // Only the id and name go to the order. The balance exists just in the row inserted above,
        // which is why the row is written before any claim starts. The check that follows shows
        // that setting a customer is enough to turn the order into a member order.
        m_rig->orders().setCustomer(QStringLiteral("c1"), QStringLiteral("Budi"));
        QCOMPARE(m_rig->orders().currentOrder()->orderType, "member");
    }

    // Inserts one active redeem rule. The map supplies only the columns that differ from the
    // defaults: passing discount_value 1000 alone gives a fixed discount of 1000 with no product.
    // is_active is written as a literal 1, so an inactive rule needs a later UPDATE.
    void rule(int id, const QString &name, const QString &type, int points, const QVariantMap &more = {})
    {
        QVariantMap columns { { "product_id", QVariant() }, { "product_ids", QVariant() }, { "cashier_choice", 1 },
            { "max_free_qty", 1 }, { "discount_value", 0.0 }, { "discount_type", "fixed" } };
        // Inserting an existing key replaces its default. A key outside the six defaults lands in
        // the map but is never bound, so a misspelt column name has no effect and raises no error.
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            columns.insert(it.key(), it.value());
        // The bound values must follow the placeholder order: four arguments, then the six map
        // columns. The literal 1 for is_active sits between them and takes no binding.
        QVERIFY(db().prepare("INSERT INTO point_redeem_rules (id, name, redeem_type, points_required, is_active, "
                             "product_id, product_ids, cashier_choice, max_free_qty, discount_value, discount_type) "
                             "VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?)")
                    .bindAll(id, name, type, points, columns.value("product_id"), columns.value("product_ids"),
                        columns.value("cashier_choice"), columns.value("max_free_qty"), columns.value("discount_value"),
                        columns.value("discount_type"))
                    .exec()
                    .isOk());
    }

    // Starts the claim and waits for its dialog.
    ClaimPointDialog *claim(PosScreen &pos)
    {
        PosScreenRig::orderSetupPane(pos).choosePromoMenu(QStringLiteral("poin"));
        // The wait result is dropped because the lookup is repeated for the return value. If the
        // dialog never appears within the wait, the caller receives null.
        [[maybe_unused]] const bool open = QTest::qWaitFor(
            [&pos] { return PosScreenRig::dialogNamed<ClaimPointDialog>(pos, "claimPointDialog") != nullptr; });
        return PosScreenRig::dialogNamed<ClaimPointDialog>(pos, "claimPointDialog");
    }

    // The index counts within the rules shown for the chosen type and is not a rule id, so the
    // type has to be selected before the tap.
    void chooseRule(ClaimPointDialog *dialog, const QString &type, int index)
    {
        dialog->selectType(type);
        dialog->tapRule(index);
    }

    // A payment-discount claim after one that must leave the order alone:
    // claims run one after another, so once this one's rule is on the order
    // the earlier claim has done whatever it was going to do.
    void claimDiscountAfterwards(PosScreen &pos)
    {
        // The rule costs 1 point, which the customers in the calling tests can afford, and its id
        // 90 stays clear of the low ids those tests use.
        rule(90, "Penanda", "payment_discount", 1, { { "discount_value", 1000 } });
        // The screen opens one claim dialog at a time.
        QTRY_VERIFY(!PosScreenRig::dialogNamed<ClaimPointDialog>(pos, "claimPointDialog"));
        ClaimPointDialog *dialog = claim(pos);
        QVERIFY(dialog);
        dialog->selectType("payment_discount");
        // The marker rule is looked up by id because the calling test may already have payment
        // discounts of its own, and the position of the new one is not assumed.
        const QList<RedeemRuleRecord> shown = dialog->shownRules();
        int marker = 0;
        while (marker < shown.size() && shown.at(marker).id != "90")
            ++marker;
        // When the id is missing, the loop ends with marker equal to the list size, so this check
        // stops the helper before an out-of-range tap.
        QVERIFY(marker < shown.size());
        dialog->tapRule(marker);
        // Rule ids are inserted as integers but held on the order as text, hence the comparison
        // with "90".
        QTRY_COMPARE(m_rig->orders().currentOrder()->pendingRedeemRuleId, std::optional<QString>("90"));
    }

    // Returns the lines by value, so each call reads the cart afresh and an earlier result does
    // not follow later changes.
    QList<OrderItem> lines() const { return m_rig->cartLines(); }

    // Wraps the snack on display in a list of zero or one entries, so a single comparison can
    // cover both the text and the absence of a notice.
    QStringList snackTexts() const
    {
        QStringList out;
        if (const std::optional<QString> shown = m_rig->shownSnack())
            out << *shown;
        return out;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so rules, customers and order
    // lines do not carry over between them.
    void init()
    {
        m_rig = std::make_unique<PosScreenRig>(QStringLiteral("points"));
        SampleCatalogue catalogue(m_rig->database());
        catalogue.category("c1", "Minuman");
        catalogue.product("teh", "c1", "Es Teh", 15000);
        catalogue.product("kopi", "c1", "Kopi Susu", 18000);
        catalogue.product("roti", "c1", "Roti Bakar", 12000);
    }

    void cleanup() { m_rig.reset(); }

    void memberMenuOpensTheCustomerDialog()
    {
        exec("INSERT INTO customers (id, name) VALUES ('c1', 'Sari'), ('c2', 'Tono')");
        PosScreen &pos = screen();
        QCOMPARE(m_rig->orders().currentOrder()->orderType, "lainnya");
        PosScreenRig::orderSetupPane(pos).chooseOrderType(QStringLiteral("member"));
        // QPointer turns null if the dialog is deleted after closing, where a raw pointer would
        // dangle. The lookup does not wait, so the dialog has to exist as soon as the menu choice
        // returns.
        QPointer<CrmModal> modal = PosScreenRig::dialogNamed<CrmModal>(pos, "crmModal");
        QVERIFY(modal);
        // Closing changes nothing.
        modal->reject();
        QTRY_VERIFY(!PosScreenRig::dialogNamed<CrmModal>(pos, "crmModal"));
        // Choosing "member" in the menu does not change the order type by itself. The type changes
        // once a customer is picked, so a dismissed dialog leaves "lainnya" and no customer id.
        QCOMPARE(m_rig->orders().currentOrder()->orderType, "lainnya");
        QVERIFY(!m_rig->orders().currentOrder()->customerId);

        PosScreenRig::orderSetupPane(pos).chooseOrderType(QStringLiteral("member"));
        modal = PosScreenRig::dialogNamed<CrmModal>(pos, "crmModal");
        // Row 0 is expected to be Sari, c1. The order is compared right after the click without
        // polling, so it must be updated while the click is handled. Only the dialog's
        // disappearance is awaited.
        QTest::mouseClick(modal->listTab()->rowCards().at(0), Qt::LeftButton);
        QCOMPARE(m_rig->orders().currentOrder()->orderType, "member");
        QCOMPARE(m_rig->orders().currentOrder()->customerId, std::optional<QString>("c1"));
        QCOMPARE(m_rig->orders().currentOrder()->customerName, std::optional<QString>("Sari"));
        QTRY_VERIFY(!PosScreenRig::dialogNamed<CrmModal>(pos, "crmModal"));

        // The customer on the order is checked next time.
        PosScreenRig::orderSetupPane(pos).chooseOrderType(QStringLiteral("member"));
        QVERIFY(PosScreenRig::dialogNamed<CrmModal>(pos, "crmModal")->listTab()->rowCards().at(0)->isChosen());
        QVERIFY(!PosScreenRig::dialogNamed<CrmModal>(pos, "crmModal")->listTab()->rowCards().at(1)->isChosen());
    }

    // The balance of 99 sits on the boundary: rule 1 costs 100 and is locked, while rule 2 costs
    // exactly 99 and is open. Rules 4 and 5 are cheap enough to claim, but one is inactive and the
    // other has ended, so neither may be listed.
    void shortBalanceLocksTheRule()
    {
        rule(
            1, "Diskon Sepuluh", "payment_discount", 100, { { "discount_type", "percent" }, { "discount_value", 10 } });
        rule(2, "Diskon Murah", "payment_discount", 99, { { "discount_value", 10000 } });
        rule(3, "Teh Gratis", "free_product", 500, { { "product_id", "teh" }, { "max_free_qty", 2 } });
        rule(4, "Tidak Aktif", "payment_discount", 1);
        exec("UPDATE point_redeem_rules SET is_active = 0 WHERE id = 4");
        exec("INSERT INTO point_redeem_rules (id, name, redeem_type, points_required, is_active, end_date) "
             "VALUES (5, 'Kedaluwarsa', 'payment_discount', 1, 1, '2026-12-14')");
        PosScreen &pos = screen();
        memberOrder(99);
        ClaimPointDialog *dialog = claim(pos);
        QVERIFY(dialog);
        QCOMPARE(pos.state().customerPoints, 99);
        QCOMPARE(dialog->selectedType(), "payment_discount");
        QCOMPARE(dialog->findChild<QLabel *>("customerNameLabel")->text(), "Budi");
        QVERIFY(dialog->findChild<QLabel *>("balanceBadge")->text().endsWith("99 poin"));
        // Four payment discounts were inserted, yet the tab counts two, because the inactive and
        // the ended rule are left out. The locked rule still counts.
        QCOMPARE(dialog->tabButton("payment_discount")->text(), "Potongan Bayar\n2 aturan");
        QCOMPARE(dialog->tabButton("free_product")->text(), "Produk Gratis\n1 aturan");
        const QList<QPushButton *> rows = dialog->findChildren<QPushButton *>("ruleRow");
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows.at(0)->property("locked").toBool());
        QVERIFY(rows.at(0)->findChild<QLabel *>("lockIcon"));
        // The text follows discount_type: percent with 10 reads "Diskon 10%", while fixed with
        // 10000 reads as a rupiah amount with a thousands separator.
        QCOMPARE(rows.at(0)->findChild<QLabel *>("ruleTextLabel")->text(), "Diskon 10%");
        QVERIFY(!rows.at(1)->property("locked").toBool());
        QCOMPARE(rows.at(1)->findChild<QLabel *>("ruleTextLabel")->text(), "Diskon Rp 10.000");
        QTest::mouseClick(dialog->tabButton("free_product"), Qt::LeftButton);
        QCOMPARE(dialog->shownRules().size(), 1);
        // The rule list is compared at once, but the row widgets are awaited: the two rows of the
        // previous tab must be gone before the count drops to 1.
        QTRY_COMPARE(dialog->findChildren<QPushButton *>("ruleRow").size(), 1);
        // Lets queued layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        ScreenshotFolder(*this).save(m_rig->screen(), QStringLiteral("claim-points.png"));

        // A locked rule ignores the tap; an enabled discount adds no line and
        // is carried to the payment screen, which starts with it chosen.
        dialog->selectType("payment_discount");
        dialog->tapRule(0);
        QVERIFY(dialog->isVisible());
        dialog->tapRule(1);
        QTRY_COMPARE(snackTexts(), QStringList({ "Potongan poin akan diterapkan saat proses pembayaran" }));
        QVERIFY(lines().isEmpty());
        // A payment discount is stored as a rule id only. The pending free-product points are a
        // separate tally and stay at 0.
        QCOMPARE(m_rig->orders().currentOrder()->pendingFreeProductPoints, 0);
        QCOMPARE(m_rig->orders().currentOrder()->pendingRedeemRuleId, std::optional<QString>(QStringLiteral("2")));
    }

    void freeProductsWithoutChoiceTakeTheFirstRows()
    {
        // With cashier_choice 0 no picker opens. The rule names three products but max_free_qty is
        // 2, so the claim adds two of them by itself.
        rule(1, "Gratis Dua", "free_product", 50,
            { { "product_ids", R"(["teh","kopi","roti"])" }, { "cashier_choice", 0 }, { "max_free_qty", 2 } });
        PosScreen &pos = screen();
        memberOrder(80);
        // Free lines keep their 0 under a delivery service's prices.
        m_rig->orders().setDeliveryPriceOverrides(
            QHash<QString, double> { { "teh", 17000.0 }, { "kopi", 19000.0 }, { "roti", 13000.0 } });
        m_rig->orders().addItem(Product { .id = "teh", .name = "Es Teh", .categoryId = "c1", .price = 15000 });
        chooseRule(claim(pos), "free_product", 0);
        QTRY_COMPARE(lines().size(), 3);
        // The first two products as the catalogue gives them, whatever order the rule names them in.
        const QList<CatalogueRow> read
            = RedeemProductStore(m_rig->database()).productsWithIds({ "teh", "kopi", "roti" }).value();
        QCOMPARE(lines().at(1).product.id, read.at(0).id);
        QCOMPARE(lines().at(2).product.id, read.at(1).id);
        for (int i : { 1, 2 }) {
            QCOMPARE(lines().at(i).product.price, 0.0);
            QCOMPARE(lines().at(i).quantity, 1.0);
            QCOMPARE(lines().at(i).notes, std::optional<QString>("Gratis Poin"));
        }
        QCOMPARE(lines().at(0).product.price, 17000.0); // never merged with the paid line
        QCOMPARE(m_rig->orders().currentOrder()->pendingFreeProductPoints, 50);
        QCOMPARE(snackTexts(),
            QStringList({ lines().at(1).product.name + ", " + lines().at(2).product.name
                + " ditambahkan sebagai produk gratis!" }));

        // A second claim adds its points to the first.
        chooseRule(claim(pos), "free_product", 0);
        // Two more free lines make 3 + 2 = 5, so repeated free products get lines of their own and
        // do not raise the quantity of the earlier ones. The points go from 50 to 50 + 50 = 100.
        QTRY_COMPARE(lines().size(), 5);
        QCOMPARE(m_rig->orders().currentOrder()->pendingFreeProductPoints, 100);
        // Removing a free line leaves the points.
        m_rig->orders().removeItem(lines().at(4).id);
        QCOMPARE(m_rig->orders().currentOrder()->pendingFreeProductPoints, 100);
    }

    // Each row gives the rule's product_ids and product_id, the product expected in the cart and
    // the expected notice. An empty product means that nothing is added and no points are
    // recorded.
    void productIdsFallBackAndMissingProductsSaySo_data()
    {
        QTest::addColumn<QVariant>("productIds");
        QTest::addColumn<QVariant>("productId");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("notice");
        // The JSON is valid but holds numbers where product ids are strings, so none of its
        // entries is used and product_id decides.
        QTest::newRow("numbers fall back") << QVariant("[1,2]") << QVariant("roti") << "roti"
                                           << "Roti Bakar ditambahkan sebagai produk gratis!";
        QTest::newRow("empty list falls back") << QVariant("[]") << QVariant("kopi") << "kopi"
                                               << "Kopi Susu ditambahkan sebagai produk gratis!";
        QTest::newRow("no product") << QVariant() << QVariant() << QString()
                                    << "Produk tidak dikonfigurasi pada aturan ini";
        // This rule does name a product, so it gets past the "not configured" case and fails at
        // the catalogue lookup, which has its own notice.
        QTest::newRow("unknown product") << QVariant(R"(["hilang"])") << QVariant() << QString()
                                         << "Produk gratis tidak ditemukan di database";
    }

    void productIdsFallBackAndMissingProductsSaySo()
    {
        QFETCH(QVariant, productIds);
        QFETCH(QVariant, productId);
        QFETCH(QString, added);
        QFETCH(QString, notice);
        // cashier_choice stays at its default of 1, yet no picker is expected, because each row
        // leaves at most one product to give.
        rule(1, "Gratis", "free_product", 10, { { "product_ids", productIds }, { "product_id", productId } });
        PosScreen &pos = screen();
        memberOrder(10);
        chooseRule(claim(pos), "free_product", 0);
        QTRY_COMPARE(snackTexts(), QStringList({ notice }));
        QCOMPARE(lines().size(), added.isEmpty() ? 0 : 1);
        if (!added.isEmpty())
            QCOMPARE(lines().first().product.id, added);
        QCOMPARE(m_rig->orders().currentOrder()->pendingFreeProductPoints, added.isEmpty() ? 0 : 10);
    }

    void pickerReturnsTheListOrder()
    {
        // cashier_choice keeps its default of 1 and three products match a limit of two, so the
        // cashier has to choose.
        rule(1, "Pilih Dua", "free_product", 30,
            { { "product_ids", R"(["teh","kopi","roti"])" }, { "max_free_qty", 2 } });
        PosScreen &pos = screen();
        memberOrder(30);
        chooseRule(claim(pos), "free_product", 0);
        QTRY_VERIFY(PosScreenRig::dialogNamed<FreeProductPickerDialog>(pos, "freeProductPickerDialog"));
        FreeProductPickerDialog *picker
            = PosScreenRig::dialogNamed<FreeProductPickerDialog>(pos, "freeProductPickerDialog");
        QCOMPARE(picker->subtitle()->text(), "Pilih maks 2 item (2 tersisa)");
        QVERIFY(!picker->confirmButton()->isEnabled());
        QCOMPARE(picker->confirmButton()->text(), "Pilih Produk");
        // The ids are copied now because the picker is closed by the time the cart lines are
        // compared with them.
        const QStringList order
            = { picker->products().at(0).id, picker->products().at(1).id, picker->products().at(2).id };
        // Products 2 and 0 use up the limit of two, so the tap on 1 is ignored. Dropping 0 frees
        // one place and tapping it again fills it. The final tap order is 2 then 0, which lets the
        // cart check tell tap order from list order.
        picker->toggle(2);
        picker->toggle(0);
        QCOMPARE(picker->subtitle()->text(), "Pilih maks 2 item (0 tersisa)");
        QVERIFY(!picker->canChoose(1));
        picker->toggle(1);
        QVERIFY(!picker->selectedIds().contains(order.at(1)));
        // Only product 1 is blocked. The chosen ones carry no icon, since they can still be
        // deselected.
        QTRY_COMPARE(picker->findChildren<QLabel *>("blockedIcon").size(), 1);
        picker->toggle(0);
        QCOMPARE(picker->subtitle()->text(), "Pilih maks 2 item (1 tersisa)");
        QVERIFY(picker->canChoose(1));
        picker->toggle(0);
        QCOMPARE(picker->confirmButton()->text(), "Tambah 2 Produk Gratis");
        QCoreApplication::processEvents();
        ScreenshotFolder(*this).save(m_rig->screen(), QStringLiteral("free-product-picker.png"));
        QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(lines().size(), 2);
        // The lines follow the picker's list, 0 then 2, and not the order of the taps.
        QCOMPARE(lines().at(0).product.id, order.at(0));
        QCOMPARE(lines().at(1).product.id, order.at(2));
        // The rule's 30 points are recorded once for the claim, not once per product.
        QCOMPARE(m_rig->orders().currentOrder()->pendingFreeProductPoints, 30);

        // Closing the picker adds nothing and records nothing.
        chooseRule(claim(pos), "free_product", 0);
        QTRY_VERIFY(PosScreenRig::dialogNamed<FreeProductPickerDialog>(pos, "freeProductPickerDialog"));
        PosScreenRig::dialogNamed<FreeProductPickerDialog>(pos, "freeProductPickerDialog")->reject();
        QTRY_VERIFY(!PosScreenRig::dialogNamed<FreeProductPickerDialog>(pos, "freeProductPickerDialog"));
        // Nothing visible marks the end of a dismissed claim, so the marker claim has to complete
        // before unchanged lines and points prove anything.
        claimDiscountAfterwards(pos);
        QCOMPARE(lines().size(), 2);
        QCOMPARE(m_rig->orders().currentOrder()->pendingFreeProductPoints, 30);
    }

    void oneMatchingProductSkipsThePicker()
    {
        // Two ids and a limit of two would suggest a choice, but "hilang" is not in the catalogue,
        // which leaves kopi as the only candidate.
        rule(1, "Satu", "free_product", 5, { { "product_ids", R"(["kopi","hilang"])" }, { "max_free_qty", 2 } });
        PosScreen &pos = screen();
        memberOrder(5);
        chooseRule(claim(pos), "free_product", 0);
        QTRY_COMPARE(lines().size(), 1);
        // Checked after the line has arrived, when the claim is already past the point where a
        // picker would have opened.
        QVERIFY(!PosScreenRig::dialogNamed<FreeProductPickerDialog>(pos, "freeProductPickerDialog"));
        QCOMPARE(lines().first().product.id, "kopi");
    }

    // A product with options goes through its options dialog with the note
    // filled in; a cancelled dialog adds no line, and the claim then records
    // points only for what was added.
    void optionsDialogDecidesWhatIsAdded()
    {
        ExtrasSeed extras(m_rig->database());
        extras.group("g1", "Gula", "single", false);
        extras.option("o1", "g1", "Sedikit", 0);
        extras.option("o2", "g1", "Extra", 2000);
        // Only teh is linked to the option group, so teh opens the options dialog while kopi is
        // added directly.
        SampleCatalogue(m_rig->database()).extraGroupLink("teh", "g1");
        rule(1, "Dua Gratis", "free_product", 40,
            { { "product_ids", R"(["teh","kopi"])" }, { "cashier_choice", 0 }, { "max_free_qty", 2 } });
        PosScreen &pos = screen();
        memberOrder(100);

        chooseRule(claim(pos), "free_product", 0);
        // The claim follows the catalogue's order, which decides whether kopi is added before or
        // after the teh dialog. The test reads that order so it can wait for the right step.
        const bool tehFirst
            = RedeemProductStore(m_rig->database()).productsWithIds({ "teh", "kopi" }).value().first().id == "teh";
        if (!tehFirst)
            QTRY_COMPARE(lines().size(), 1); // kopi, without options, comes first
        QTRY_VERIFY(PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog"));
        QCOMPARE(
            PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog")->notesField()->toPlainText(),
            "Gratis Poin");
        PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog")->reject();
        QTRY_COMPARE(lines().size(), 1);
        QCOMPARE(lines().first().product.id, "kopi");
        QTRY_COMPARE(snackTexts(), QStringList({ "Kopi Susu ditambahkan sebagai produk gratis!" }));
        // One product out of two is enough for the rule's full 40 points. The cost is not split
        // over the products.
        QCOMPARE(m_rig->orders().currentOrder()->pendingFreeProductPoints, 40);

        // Saved, the options dialog adds the line at price 0 with its options,
        // also under a delivery service's price.
        exec("UPDATE point_redeem_rules SET product_ids = '[\"teh\"]'");
        m_rig->orders().setDeliveryPriceOverrides(QHash<QString, double> { { "teh", 17000.0 } });
        chooseRule(claim(pos), "free_product", 0);
        QTRY_VERIFY(PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog"));
        // The click lands near the tile's top-left corner instead of its centre, which mouseClick
        // would use by default.
        QTest::mouseClick(PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog")->tile(0, 1),
            Qt::LeftButton, {}, QPoint(8, 8));
        QTest::mouseClick(PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog")->saveButton(),
            Qt::LeftButton);
        QTRY_COMPARE(lines().size(), 2);
        QCOMPARE(lines().last().product.price, 0.0);
        QCOMPARE(lines().last().notes, std::optional<QString>("Gratis Poin"));
        // 40 from the first claim plus 40 from this one. The points may be recorded after the line
        // appears, so they are awaited separately.
        QTRY_COMPARE(m_rig->orders().currentOrder()->pendingFreeProductPoints, 80);

        // Every product cancelled: nothing recorded, no notice.
        chooseRule(claim(pos), "free_product", 0);
        QTRY_VERIFY(PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog"));
        PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog")->reject();
        QTRY_VERIFY(!PosScreenRig::dialogNamed<ExtrasSelectionDialog>(pos, "extrasSelectionDialog"));
        // The rule still gives only teh, so cancelling its dialog leaves the claim with nothing
        // added. The marker claim then shows that the two lines and 80 points stay as they were.
        claimDiscountAfterwards(pos);
        QCOMPARE(lines().size(), 2);
        QCOMPARE(m_rig->orders().currentOrder()->pendingFreeProductPoints, 80);
    }

    // An order waiting for void approval takes no new lines. The free product is refused without
    // any dialog, and its 10 points must not be recorded. The payment discount claimed afterwards
    // still goes through, since it adds no line.
    void refusedAdditionRecordsNoPoints()
    {
        rule(1, "Gratis", "free_product", 10, { { "product_id", "teh" } });
        PosScreen &pos = screen();
        memberOrder(10);
        m_rig->orders().markCurrentOrderVoidApprovalPending();
        chooseRule(claim(pos), "free_product", 0);
        claimDiscountAfterwards(pos);
        QVERIFY(lines().isEmpty());
        QCOMPARE(m_rig->orders().currentOrder()->pendingFreeProductPoints, 0);
        // The marker's notice is the only one: the refused claim showed none.
        QCOMPARE(snackTexts(), QStringList({ "Potongan poin akan diterapkan saat proses pembayaran" }));
        // snackTexts() sees only the notice on display, so the queue is checked as well to rule
        // out a second one waiting behind it.
        QCOMPARE(QivSnackBar::forWindow(&m_rig->screen())->pendingCount(), 0);
    }
};

// The moc include after this is needed because a class with Q_OBJECT is defined in a .cpp file,
// and its generated code must be compiled where the class is visible.
QIV_TEST_CLASS(TestPosScreenPoints)
#include "tst_pos_screen_points.moc"

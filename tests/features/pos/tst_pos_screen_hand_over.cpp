#include "features/pos/pos_screen.h"
#include "store/database/local_database.h"
#include "support/sample_catalogue.h"
#include "support/test_registry.h"
#include "support/ui/pos_screen_rig.h"

#include <QPointer>
#include <QTest>

// The selling screen after a page it handed the order to has closed.
class TestPosScreenHandOver : public QObject
{
    Q_OBJECT

    std::unique_ptr<PosScreenRig> m_rig;
    QPointer<QWidget> m_paymentPage;

private Q_SLOTS:
    void init()
    {
        m_rig = std::make_unique<PosScreenRig>(QStringLiteral("handover"));
        SampleCatalogue catalogue(m_rig->database());
        catalogue.category("c1", "Minuman");
        catalogue.product("teh", "c1", "Es Teh Manis", 15000);
    }

    void cleanup() { m_rig.reset(); }

    // Paid: the page closes on an order engine without an open order; the
    // screen starts a new "lainnya" order and reloads its catalogue.
    void paymentPageClosedAfterTheSale()
    {
        PosScreen::Collaborators with = m_rig->collaborators();
        // The screen's own debounce: no reload after a sync passes for the
        // one the hand-over brings.
        with.syncDebounce = PosScreen::Collaborators().syncDebounce;
        with.buildPaymentPage = [this](const Order &) {
            auto *page = new QWidget;
            m_paymentPage = page;
            return page;
        };
        PosScreen &pos = m_rig->build(std::move(with));
        pos.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pos));
        QTRY_VERIFY(PosScreenRig::cataloguePane(pos).loadsApplied() > 0 && m_rig->orders().currentOrder().has_value());
        QTRY_VERIFY(!m_rig->engine().sync.isPulling());
        QTest::qWait(250);

        Product teh;
        teh.id = "teh";
        teh.name = "Es Teh Manis";
        teh.price = 15000;
        m_rig->orders().addItem(teh);
        const QString paidId = m_rig->orders().currentOrder()->id;
        bool returned = false;
        auto payment = [](PosScreen *screen, bool *done) -> QCoro::Task<void> {
            co_await screen->showPaymentDialog();
            *done = true;
        }(&pos, &returned);
        QTRY_VERIFY(m_paymentPage && m_paymentPage->isVisible());
        const int loads = PosScreenRig::cataloguePane(pos).loadsApplied();
        m_rig->orders().clearCurrentOrder();
        m_paymentPage->close();
        QTRY_VERIFY(returned);
        QVERIFY(PosScreenRig::cataloguePane(pos).loadsApplied() > loads);
        QVERIFY(m_rig->orders().currentOrder());
        QVERIFY(m_rig->orders().currentOrder()->id != paidId);
        QCOMPARE(m_rig->orders().currentOrder()->orderType, QString("lainnya"));
    }
};

QIV_TEST_CLASS(TestPosScreenHandOver)
#include "tst_pos_screen_hand_over.moc"

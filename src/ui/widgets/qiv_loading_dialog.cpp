#include "ui/widgets/qiv_loading_dialog.h"

#include "ui/widgets/qiv_theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

class Spinner : public QWidget
{
public:
    explicit Spinner(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(40, 40);
        auto *spin = new QVariantAnimation(this);
        spin->setStartValue(0);
        spin->setEndValue(360);
        spin->setDuration(1000);
        spin->setLoopCount(-1);
        connect(spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_angle = v.toInt();
            update();
        });
        spin->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(4, 4, -4, -4);
        QColor track = QivTheme::primary();
        track.setAlphaF(0.15);
        p.setPen(QPen(track, 4));
        p.drawEllipse(r);
        p.setPen(QPen(QivTheme::primary(), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(r, -m_angle * 16, 100 * 16);
    }

private:
    int m_angle = 0;
};

} // namespace

QivLoadingDialog::QivLoadingDialog(QWidget *context, const QString &message)
    : QivModalBarrier(context), m_message(message)
{
    setObjectName(QStringLiteral("qivLoadingLayer"));
    setBarrierDismissible(false);
    setBackDismissible(false);
    setSideMargin(60);
    setMaxCardWidth(420);

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("qivLoadingCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#qivLoadingCard { background: white; border-radius: 16px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 28, 24, 24);
    column->setSpacing(16);
    column->addWidget(new Spinner(card), 0, Qt::AlignHCenter);
    auto *label = new QLabel(message, card);
    label->setObjectName(QStringLiteral("messageLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(QivTheme::textFont(13, QFont::Medium));
    label->setStyleSheet(QivTheme::css(QStringLiteral("color: @textStrong;")));
    column->addWidget(label);
    m_label = label;
    setCard(card);
}

void QivLoadingDialog::setMessage(const QString &message)
{
    m_message = message;
    m_label->setText(message);
}

void QivLoadingDialog::finish()
{
    done(Accepted);
    deleteLater();
}

#pragma once

#include <QFrame>
#include <QString>

#include <functional>

class QHBoxLayout;
class QPushButton;
class QScrollArea;

// The card of the selling screen's small form dialogs: a header that leads
// with the dialog's own title or figures and ends in its purple action button
// and the red close, over a body that scrolls once the window is too low.
class PosActionCard : public QFrame
{
    Q_OBJECT

public:
    // The object names the dialog's styles and tests know its parts by.
    struct Names
    {
        QString card;
        QString header;
        QString action;
        QString body;
        QString scroll;
    };

    PosActionCard(const Names &names, const QString &actionText, std::function<void()> onClose);

    QWidget *header() const { return m_header; }
    // Put the lead in front: the action button and the close are already in.
    QHBoxLayout *headerRow() const { return m_headerRow; }
    QPushButton *actionButton() const { return m_action; }
    QWidget *body() const { return m_body; }

    // At most 85 % of the dialog's height; the body keeps its full height
    // as long as that leaves it room.
    void fitInto(int dialogHeight);

private:
    QWidget *m_header = nullptr;
    QHBoxLayout *m_headerRow = nullptr;
    QPushButton *m_action = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_body = nullptr;
};

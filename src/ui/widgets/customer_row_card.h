#pragma once

#include <QPushButton>

class QHBoxLayout;
class QLabel;

// One customer in a list: a round avatar with the name's initial, the name,
// a line of small details under it and controls at the end. The whole row is
// the button that chooses the customer. The customer dialog and the table
// screen's customer picker both list customers with it.
class CustomerRowCard : public QPushButton
{
    Q_OBJECT
public:
    struct Look
    {
        // Shown as the title when the name is empty.
        QString emptyName;
        int avatarSize = 36;
    };

    CustomerRowCard(const QString &name, const Look &look, QWidget *parent = nullptr);

    void addDetail(QWidget *detail);
    void addTrailing(QWidget *control);
    // A chosen row is tinted in the accent colour and ends with a check.
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }

    // The initial the avatar shows: the first character in upper case, "?"
    // for an empty name.
    static QString initialOf(const QString &name);
    // The look of the rows, set once on the widget that holds them: a style
    // sheet per row would be parsed again for every row of every keystroke.
    static QString listStyleSheet();

private:
    QHBoxLayout *m_details = nullptr;
    QHBoxLayout *m_trailing = nullptr;
    QLabel *m_check = nullptr;
    bool m_chosen = false;
};

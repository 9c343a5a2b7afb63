#pragma once

#include "ui/widgets/qiv_modal_barrier.h"
#include "ui/widgets/qiv_theme.h"

#include <QStringList>

#include <functional>

class QLineEdit;
class QPushButton;
class QWidget;

// "Grup Baru": a name, a description and one colour of the palette.
class GroupFormDialog : public QivModalBarrier
{
    Q_OBJECT
public:
    static const QStringList &palette();
    static QString defaultColor() { return QivTheme::hex(QivTheme::indigo()); }

    // Called with the trimmed name, the trimmed description and the colour,
    // after the form has closed.
    using Save = std::function<void(const QString &name, const QString &description, const QString &color)>;

    GroupFormDialog(QWidget *context, Save save);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *descriptionField() const { return m_description; }
    QPushButton *saveButton() const { return m_save; }
    QString chosenColor() const { return m_color; }
    void chooseColor(const QString &color);
    QList<QPushButton *> colorCircles() const { return m_circles; }

public Q_SLOTS:
    void save();

private:
    void redrawCircles();

    Save m_onSave;
    QString m_color = defaultColor();
    QLineEdit *m_name = nullptr;
    QLineEdit *m_description = nullptr;
    QPushButton *m_save = nullptr;
    QList<QPushButton *> m_circles;
};

#pragma once

// The row of category tabs over the recorder's format grid, centred in one line. The current tab is checked and
// disabled, so it cannot be clicked again; making another tab current announces its name.

#include "widgets/QGMWidget.h"

#include <QList>
#include <QStringList>

class QGMBaseButton;

namespace recorder {

namespace Ui {
class QFormatType;
}

class QFormatType : public QGMWidget
{
    Q_OBJECT
public:
    explicit QFormatType(QWidget *parent = nullptr);
    ~QFormatType() override;

    // Replaces the tabs by one per name, in order; returns their number.
    int setCategories(const QStringList &names);
    // Video mode shows every tab but "General Audio", audio mode only that one.
    void showCategoriesFor(bool video);
    // Clicks every tab of that name.
    void selectCategory(const QString &name);

    const QList<QGMBaseButton *> &buttons() const { return m_buttons; }
    QGMBaseButton *currentButton() const { return m_current; }

signals:
    void emitTypeChange(QString name);

public slots:
    void OnTypeBtn();

private:
    Ui::QFormatType *ui;
    QList<QGMBaseButton *> m_buttons;
    QGMBaseButton *m_current = nullptr;
};

} // namespace recorder

#pragma once
// The bar of category tab buttons over the export format list. Each button carries a mask (its button tag):
// bit 31 a video category, bit 30 an audio one, the low bits name catalogue categories.

#include "widgets/QGMWidget.h"

#include <QList>
#include <QString>

namespace Ui {
class QFormatType;
}
class QGMBaseButton;

struct FormatCategoryEntry
{
    QString name;
    int mask = 0;
};

class QFormatType : public QGMWidget
{
    Q_OBJECT
public:
    explicit QFormatType(QWidget *parent = nullptr);
    ~QFormatType() override;

    void setCategories(const QList<FormatCategoryEntry> &entries);
    // Hides every button whose mask shares no bit with bits.
    void showKinds(int bits);
    // Clicks the first button of that mask (nothing when none has it).
    void selectCategory(int mask);

    const QList<QGMBaseButton *> &buttons() const { return m_buttons; }
    QGMBaseButton *currentButton() const { return m_current; }

signals:
    void emitTypeChange(int mask);

public slots:
    void OnTypeBtn();

private:
    void clearButtons();

    Ui::QFormatType *ui;
    QList<QGMBaseButton *> m_buttons;
    QGMBaseButton *m_current = nullptr;
};

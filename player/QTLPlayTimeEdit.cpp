/*
 * Splits a microsecond time over the hour, minute, second and millisecond boxes and builds it
 * again from them. A change in a box, typed or made by setTime, reaches OnValueChanged, which
 * reads time() and emits it. The boxes stand in m_fields from left to right, and the layout, the
 * width, the text and the painted separators all walk that list.
 */
#include "player/QTLPlayTimeEdit.h"

#include <QLineEdit>
#include <QPainter>

QTLPlaySpinBox::QTLPlaySpinBox(QWidget *parent)
    : QSpinBox(parent)
{
}

QString QTLPlaySpinBox::textFromValue(int value) const
{
    // m_digits is a minimum width: 7 with three digits shows as 007, while 123 with two stays 123.
    return QStringLiteral("%1").arg(QSpinBox::textFromValue(value).toInt(), m_digits, 10, QLatin1Char('0'));
}

QTLPlayTimeEdit::QTLPlayTimeEdit(QWidget *parent)
    : QGMWidget(parent)
{
    initFields();
}

void QTLPlayTimeEdit::initFields()
{
    struct FieldSpec {
        QTLPlaySpinBox **field;
        int maximum, width;
        const char *separator;
        int digits;
        Qt::Alignment align;
    };
    const FieldSpec specs[] = {
        {&m_hours, 999, 28, ":", 2, Qt::AlignRight},
        {&m_minutes, 59, 22, ":", 2, Qt::AlignHCenter},
        {&m_seconds, 59, 22, ".", 2, Qt::AlignHCenter},
        {&m_milliseconds, 999, 28, "", 3, Qt::AlignLeft},
    };
    // The order of specs becomes the order of m_fields. Each box is a child of this widget, which
    // deletes it.
    for (const FieldSpec &s : specs) {
        auto *f = new QTLPlaySpinBox(this);
        f->setFixedWidth(s.width);
        f->setSeparator(QLatin1String(s.separator));
        f->setDigits(s.digits);
        f->setRange(0, s.maximum);
        f->setAlignment(s.align | Qt::AlignVCenter);
        *s.field = f;
        m_fields.append(f);
    }
    for (QTLPlaySpinBox *f : qAsConst(m_fields)) {
        f->setButtonSymbols(QAbstractSpinBox::NoButtons);
        f->setStyleSheet(QStringLiteral("QSpinBox {background-color:transparent;border:none}"));
        f->setAttribute(Qt::WA_MacShowFocusRect, false);
        if (QLineEdit *edit = f->findChild<QLineEdit *>()) {
            edit->setTextMargins(1, 1, 1, 1);
            connect(edit, &QLineEdit::textEdited, this, &QTLPlayTimeEdit::OnTextEdited);
        }
        connect(f, QOverload<int>::of(&QSpinBox::valueChanged), this, &QTLPlayTimeEdit::OnValueChanged);
    }
    fitSize();
}

qint64 QTLPlayTimeEdit::time() const
{
    const qint64 ms = ((qint64(m_hours->value()) * 60 + m_minutes->value()) * 60 + m_seconds->value()) * 1000
        + m_milliseconds->value();
    // m_rest is added back here because no box can show it.
    return ms * 1000 + m_rest;
}

QString QTLPlayTimeEdit::text() const
{
    QString s;
    for (QTLPlaySpinBox *f : m_fields)
        s += f->text() + f->separator();
    return s;
}

void QTLPlayTimeEdit::setTime(qlonglong t)
{
    if (t == time())
        return;
    // 3723004005 leaves a rest of 5 and 3723004 ms: 1 hour, 62 - 60 = 2 minutes, 3723 - 3720 = 3
    // seconds and 4 ms, shown as 01:02:03.004. The rest is set before the boxes because each
    // change of a box emits time() at once.
    m_rest = t % 1000;
    // 64-bit milliseconds: times past 596 hours would wrap a 32-bit count.
    const qint64 ms = qint64(t / 1000.0);
    const qint64 hours = ms / 3600000;
    const qint64 minutes = ms / 60000 - hours * 60;
    const qint64 seconds = ms / 1000 - (ms / 60000) * 60;
    const qint64 millis = ms % 1000;
    // The hours are capped at the box's maximum while still 64-bit, before the cast to int could
    // wrap them.
    m_hours->setValue(int(qMin<qint64>(hours, m_hours->maximum())));
    m_minutes->setValue(int(minutes));
    m_seconds->setValue(int(seconds));
    m_milliseconds->setValue(int(millis));
}

void QTLPlayTimeEdit::OnValueChanged(int)
{
    const qint64 t = time();
    emit emitChangedTime(t);
    // emitEditChangedTime follows only while a box has the focus; the break keeps it to one per
    // change.
    for (QTLPlaySpinBox *f : qAsConst(m_fields)) {
        if (f->hasFocus()) {
            emit emitEditChangedTime(t);
            break;
        }
    }
}

void QTLPlayTimeEdit::OnTextEdited(const QString &)
{
}

void QTLPlayTimeEdit::setSpacing(int spacing)
{
    m_spacing = spacing;
    fitSize();
}

void QTLPlayTimeEdit::applyStyleToFields()
{
    for (QTLPlaySpinBox *f : qAsConst(m_fields)) {
        f->setFont(font());
        f->setPalette(palette());
    }
}

void QTLPlayTimeEdit::fitSize()
{
    int w = 0;
    for (QTLPlaySpinBox *f : qAsConst(m_fields))
        w += f->width();
    // Four boxes have three gaps: 100 + 3 * 3 + 2 + 1 = 112 with the initial widths, spacing and
    // margins.
    w += (m_fields.size() - 1) * m_spacing + m_left + m_right;
    resize(w, height());
}

void QTLPlayTimeEdit::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    const QRect r = rect().adjusted(m_left, m_top, -m_right, -m_bottom);
    int x = r.left();
    for (QTLPlaySpinBox *f : qAsConst(m_fields)) {
        f->setGeometry(x, r.top(), f->width(), r.height());
        x += f->width() + m_spacing;
    }
}

void QTLPlayTimeEdit::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    const QRect r = rect().adjusted(m_left, m_top, -m_right, -m_bottom);
    for (QTLPlaySpinBox *f : qAsConst(m_fields)) {
        // The separator is painted in the gap to the right of its box; the last box has an empty
        // one.
        if (!f->separator().isEmpty())
            p.drawText(QRect(f->x() + f->width(), r.top(), m_spacing, r.height()), Qt::AlignCenter, f->separator());
    }
}

// The value rows of an attribute module: for each control, how the value an edit started from goes
// back into a record, how the controller takes the row's default, and the undo texts. One table drives
// a module's edit start, edit finished and reset; the module's slots stay the entry points and keep
// their own guards.
#pragma once

#include "widgets/QGMHelpers.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <cmath>
#include <functional>
#include <type_traits>
#include <utility>

template <class Data, class Controller>
class QValueTable
{
public:
    // Puts the value an edit started from into the record before the edit (a copy of the current one).
    using Restore = std::function<void(Data &before, double start)>;
    // Sets the row's default on the controller.
    using Reset = std::function<void(Controller &c, const Data &defaults)>;
    // Records one change on the undo stack.
    using Push = std::function<void(const Data &before, const Data &after, const QString &text)>;
    // True when an edit left the record as it was: nothing is recorded.
    using Same = std::function<bool(const Data &before, const Data &after)>;

    struct Row
    {
        const QObject *control = nullptr;
        Restore restore; // null: the control has no edit of its own
        QString editText;
        Reset reset; // null: the control has no reset
        QString resetText;
        bool recordAlways = false; // recorded even when the record came out the same
    };

    // What redo of a reset gives back: the whole default record, or the record as the reset left it
    // (that one row at its default, the others as they were).
    enum class ResetRedo { Defaults, Current };

    // Records compare with == where they have it: an edit that changed nothing is not recorded.
    explicit QValueTable(Push push) : m_push(std::move(push))
    {
        if constexpr (Comparable<Data>::value)
            m_same = [](const Data &before, const Data &after) { return before == after; };
    }

    // A whole-number field: the start value is truncated, the default set through the setter.
    template <class Field, class C, class Arg>
    static Row number(const QObject *control, Field Data::*field, void (C::*setter)(Arg), const QString &editText,
                      const QString &resetText)
    {
        Row row;
        row.control = control;
        row.restore = [field](Data &d, double start) { d.*field = Field(std::trunc(start)); };
        row.editText = editText;
        row.reset = [field, setter](Controller &c, const Data &d) { (c.*setter)(Arg(d.*field)); };
        row.resetText = resetText;
        return row;
    }

    // A row with a reset only (a colour, a switch): the default set through the setter.
    template <class Field, class C, class Arg>
    static Row resetOnly(const QObject *control, Field Data::*field, void (C::*setter)(Arg), const QString &resetText)
    {
        Row row;
        row.control = control;
        row.reset = [field, setter](Controller &c, const Data &d) { (c.*setter)(Arg(d.*field)); };
        row.resetText = resetText;
        return row;
    }

    void add(const Row &row) { m_rows.push_back(row); }

    // A position row: its two boxes, edited one at a time (tenths turns a box's pixels into the
    // record's tenths of a pixel), and the reset of both on the row itself.
    template <class Tenths>
    void addPoint(const QObject *xBox, const QObject *yBox, const QObject *point, Tenths tenths,
                  const QString &editText, const QString &resetText, bool recordAlways = false)
    {
        Row x;
        x.control = xBox;
        x.restore = [tenths](Data &d, double start) { d.x = tenths(start); };
        x.editText = editText;
        x.recordAlways = recordAlways;
        add(x);
        Row y = x;
        y.control = yBox;
        y.restore = [tenths](Data &d, double start) { d.y = tenths(start); };
        add(y);
        Row both;
        both.control = point;
        both.reset = [](Controller &c, const Data &d) {
            c.setPosX(d.x);
            c.setPosY(d.y);
        };
        both.resetText = resetText;
        add(both);
    }
    const Row *row(const QObject *control) const
    {
        for (const Row &r : m_rows)
            if (r.control == control)
                return &r;
        return nullptr;
    }

    // Null: every edit of a known row is recorded.
    void setSame(Same same) { m_same = std::move(same); }
    void setResetRedo(ResetRedo redo) { m_resetRedo = redo; }

    void startEdit(double value) { m_start = value; }
    double startValue() const { return m_start; }

    // An edit of control ended on value and on the controller's current record: records the change
    // from the start value, then takes value as the next start (a box reports the end of its edit again
    // when it loses the focus after Return: that is no new edit). False when nothing was recorded.
    bool finishEdit(Controller &c, const QObject *control, double value)
    {
        if (isDoubleEqual(m_start, value))
            return false;
        const Row *r = row(control);
        if (!r || !r->restore)
            return false;
        const Data after = c.currentData();
        Data before = after;
        r->restore(before, m_start);
        if (!r->recordAlways && m_same && m_same(before, after))
            return false;
        m_push(before, after, r->editText);
        m_start = value;
        return true;
    }

    // Sets control's row to its default and records the reset. False for a control without a reset.
    bool reset(Controller &c, const QObject *control) const
    {
        const Row *r = row(control);
        if (!r || !r->reset)
            return false;
        const Data before = c.currentData();
        const Data defaults = c.defaultData();
        r->reset(c, defaults);
        m_push(before, m_resetRedo == ResetRedo::Current ? c.currentData() : defaults, r->resetText);
        return true;
    }

private:
    template <class T, class = void>
    struct Comparable : std::false_type {};
    template <class T>
    struct Comparable<T, std::void_t<decltype(std::declval<const T &>() == std::declval<const T &>())>>
        : std::true_type {};

    QVector<Row> m_rows;
    Push m_push;
    Same m_same;
    ResetRedo m_resetRedo = ResetRedo::Defaults;
    double m_start = 0;
};

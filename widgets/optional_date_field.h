#pragma once

#include <QDate>
#include <QLineEdit>

#include <optional>

class QCalendarWidget;

// A date the operator may leave empty (a birth date nobody gave). It is typed as 1985-12-12 or 19851212,
// or picked from a calendar (the button at its end, or Alt+Down) that opens at the date shown, or at
// today when none is. A text that is not a date is refused when read, with a message naming the field,
// and never saved as no date.
class OptionalDateField : public QLineEdit
{
    Q_OBJECT
public:
    // label names the field in messages ("出生日期").
    OptionalDateField(const QString& label, QWidget* parent = nullptr);

    // Shows the date as the database keeps it (yyyy-MM-dd); an invalid date empties the field.
    void setDate(const QDate& date);
    // The typed date, an invalid QDate for an empty field; on a text that is not a date shows the
    // message, puts the cursor into the field and returns nothing.
    std::optional<QDate> read();
    // The calendar, once it has been opened.
    QCalendarWidget* calendar() const { return m_calendar; }
    void openCalendar();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_label;
    QCalendarWidget* m_calendar = nullptr;
};

#pragma once

#include <QDate>
#include <QDialog>

class AlertSound;
class DataGrid;
class QGroupBox;
class QTimer;
struct StoreSettings;

// "客户生日提醒" (TForm49): the members whose birthday is today, under the date line, while the alert
// sound plays. Closing it stops the sound.
class BirthdayDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BirthdayDialog(QWidget* parent = nullptr);

    // Lists the members born on the day's month and day, starts the sound and shows the window modally
    // without waiting for it; the window shows even when the list is empty or the sound does not play.
    void remind(const QDate& day, const QString& soundPath);

    DataGrid* grid() const { return m_grid; }
    QString dateLine() const;
    AlertSound* sound() const { return m_sound; }

protected:
    void done(int result) override;

private:
    QGroupBox* m_group;
    DataGrid* m_grid;
    AlertSound* m_sound;
};

// The main window's reminder timer ("Timer1"): armed at login when the shop has the reminder on, it
// fires once, 20 seconds later, and shows the reminder.
class BirthdayReminder : public QObject
{
    Q_OBJECT
public:
    // programDir is the program's folder; the shipped chime is put there (wav/wav0.wav) if missing.
    BirthdayReminder(const QString& programDir, QWidget* window);

    // After each login: armed when "fiftixing" is "True", else disarmed.
    void arm(const StoreSettings& settings);
    // The timer's event: today's birthdays with the shop's sound.
    void fire();

    QTimer* timer() const { return m_timer; }
    BirthdayDialog* dialog() const { return m_dialog; }

private:
    QString m_programDir;
    QString m_soundPath;
    QTimer* m_timer;
    BirthdayDialog* m_dialog;
};

#pragma once

#include <QDialog>
#include <QObject>

class QAudioOutput;
class QLabel;
class QLineEdit;
class QMediaPlayer;

// An alert sound (.wav or .mp3) played through the system's sound output. A missing file, a file that
// cannot be decoded or a machine without sound never blocks and never shows a box: the sound just
// does not play.
class AlertSound : public QObject
{
    Q_OBJECT
public:
    explicit AlertSound(QObject* parent = nullptr);

    // Stops what is playing and starts the file; returns at once. False when the file is not there or
    // the machine has no sound output.
    bool play(const QString& path);
    void stop();
    // Whether a sound was started and has neither been stopped nor failed.
    bool active() const { return m_active; }

private:
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_output = nullptr;
    bool m_active = false;
};

// "设置提醒音效" (TForm48), opened from the settings page: shows the sound file chosen for the birthday
// reminder, lets the operator choose another, test and stop it, or go back to the shipped chime. The
// settings page keeps the path in its pending settings row and stores it when the settings are saved.
//
// The settings page calls it like this:
//     soundDialog->stopSound();
//     pendingRow.fwavpath = soundDialog->choose(pendingRow.fwavpath);
class SoundDialog : public QDialog
{
    Q_OBJECT
public:
    // programDir is the program's folder, under which the shipped chime lies (wav/wav0.wav).
    explicit SoundDialog(const QString& programDir, QWidget* parent = nullptr);

    // Shows the path and the screen modally, and gives the path shown when the screen closes: its field
    // stands for the pending settings row, so a file chosen is kept whether "确定(&F)" or the window's
    // close button ends the screen.
    QString choose(const QString& current);
    // Stops the test sound; closing the screen stops it too.
    void stopSound();

    QString path() const;
    void setPath(const QString& chosen);
    // "选择": an open-file dialog for a .wav or .mp3 file.
    void chooseFile();
    // "设置为默认(&S)": the shipped chime beside the program.
    void setDefault();
    // "测试音效(&C)".
    void testSound();
    // "确定(&F)".
    void confirm();

    AlertSound* sound() const { return m_sound; }

protected:
    void done(int result) override;

private:
    QString m_programDir;
    QLineEdit* m_path;
    AlertSound* m_sound;
};

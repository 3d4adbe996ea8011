#pragma once

#include "gui/base/Desk.h"

#include <QHash>
#include <QString>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// frmSave: where the deck file goes. A drive list (the roots and mount points of the file
// system), the folders on the way to the shown directory and the folders in it, its deck
// files, and the name box. Made the first time the player saves, then only hidden and shown,
// so a cancelled choice is still there next time.
class SaveDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr WindowId kId = WindowId::Save;

    static const QString kCaption;  // "Save As"

    explicit SaveDialog(Desk& desktop);

    // The shown directory, the separator and the name box exactly as typed.
    QString SaveName() const;
    QString directory() const { return directory_; }
    // Shows a directory's folders and deck files; one that cannot be read shows none.
    void setDirectory(const QString& path);
    // The drive list's entries, in list order.
    QStringList drives() const;
    void chooseDrive(int index);
    // Where the dialog opens while no save folder is stored: the documents folder, else home.
    static QString firstFolder();
    // "deck.dec exists. Replace it?"
    static QString replaceQuestion(const QString& fileName);

private:
    // The controls; tests find them by their object names.
    QComboBox* dlbDrive;
    QListWidget* dlbDir;
    QListWidget* flbFile;
    QLineEdit* txtSaveName;
    QPushButton* cmdCancel;
    QPushButton* cmdOK;

signals:
    // OK: the save path is stored and the dialog hidden; the deck builder saves at `path`
    // (SaveName() as it stood).
    void accepted(const QString& path);
    // Cancel, or the frame's close: the deck builder takes input again.
    void cancelled();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fillDrives();
    void showDrive();
    void directoryActivated(QListWidgetItem* item);
    void ok();
    void cancel();

    Desk& desktop_;
    QString directory_;
    // The directory last shown on each drive, by its root.
    QHash<QString, QString> driveDirectory_;
    bool fillingDrives_ = false;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// The settings and the command list reach Pellum.cfg soon after they change, not only at the
// close: a crash, a killed desktop or `kill -9` loses at most the last moment's change.
#include "Main.h"

#include "ConfigurationWrites.h"
#include "ModalBoxes.h"
#include "SettingsFolder.h"
#include "WindowThreadCall.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QThreadPool>
#include <QTreeWidget>

void TfrmMain::WatchConfiguration() {
    // As read: nothing differs from the file yet, and nothing is written until something does.
    savedConfiguration = std::make_unique<ConfigurationWrites>(CollectConfiguration());
    saveLater.setSingleShot(true);
    saveLater.setInterval(kSaveDelayMs);
    connect(&saveLater, &QTimer::timeout, this, &TfrmMain::SaveConfigurationAside);
    // Every control whose value is kept; what changes none of them costs a comparison. The
    // timer is the connections' context: a member, it goes before the base window deletes the
    // controls, whose last signals then reach nobody.
    const auto changed = [this] { ConfigurationChanged(); };
    QObject* const context = &saveLater;
    for (QComboBox* box : findChildren<QComboBox*>())
        connect(box, &QComboBox::currentTextChanged, context, changed);
    for (QCheckBox* box : findChildren<QCheckBox*>())
        connect(box, &QCheckBox::toggled, context, changed);
    for (QAction* action : findChildren<QAction*>())
        connect(action, &QAction::triggered, context, changed);
    connect(edtAvrcmd, &QLineEdit::textChanged, context, changed);
    const QAbstractItemModel* list = lstvCmd->model();
    connect(list, &QAbstractItemModel::rowsInserted, context, changed);
    connect(list, &QAbstractItemModel::rowsRemoved, context, changed);
    connect(list, &QAbstractItemModel::rowsMoved, context, changed);
    connect(list, &QAbstractItemModel::dataChanged, context, changed);
    connect(list, &QAbstractItemModel::modelReset, context, changed);
    connect(mem, &ReceiveMemo::FontSizeChanged, context, changed);
}

void TfrmMain::ConfigurationChanged() {
    if (savedConfiguration && !closing && !configurationUnreadable)
        saveLater.start();
}

void TfrmMain::SaveConfigurationAside() {
    if (closing || configurationUnreadable)
        return;
    if (saveRunning) {
        saveAgain = true; // once the one on its way is done
        return;
    }
    ConfigurationWrites now = CollectConfiguration();
    if (now == *savedConfiguration)
        return;
    *savedConfiguration = now;
    saveRunning = true;
    // The file is read, filled and replaced on a thread of the pool: a slow disk never holds
    // the window. The close waits for it, and what it writes itself is never replaced by it.
    QPointer<TfrmMain> window(this);
    QThreadPool::globalInstance()->start(
        [window, store = configurationStore, writes = std::move(now),
         generation = ++configurationGeneration, folder = settingsFolder, exe = exeFolder,
         path = ConfigurationPath()] {
            QString failure;
            const bool stored = store->StoreNewest(
                writes, generation, StartingConfiguration(folder, exe), path, folder, failure);
            CallOnWindowThread([window, stored, failure] {
                if (window)
                    window->ConfigurationSaved(stored, failure);
            });
        });
}

void TfrmMain::ConfigurationSaved(bool stored, const QString& failure) {
    saveRunning = false;
    if (!stored) {
        // The next change tries again; the box comes once until a write succeeds.
        *savedConfiguration = ConfigurationWrites();
        if (!saveFailureShown && !closing)
            ModalBoxes::ShowWithoutWaiting(
                QApplication::applicationName(),
                QStringLiteral("Unable to write to %1: %2").arg(ConfigurationPath(), failure),
                QMessageBox::Warning);
        saveFailureShown = true;
    } else {
        saveFailureShown = false;
    }
    if (saveAgain) {
        saveAgain = false;
        saveLater.start();
    }
}

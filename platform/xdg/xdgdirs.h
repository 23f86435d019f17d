// The program's fixed folders on the freedesktop layout: settings (the
// settings file, the log, the registry store), data and private temporary
// files. These are the folders that never move; "DataPath" is applied
// above this layer. Any thread may call; results follow the environment at
// the time of the call.
#pragma once

#include <string>

namespace xdg {

// $XDG_CONFIG_HOME/Quillbox, else $HOME/.config/Quillbox. Not created.
std::string GetSettingsFolder();

// $XDG_DATA_HOME/Quillbox, else $HOME/.local/share/Quillbox. Not created.
std::string GetDataFolder();

// $XDG_DATA_HOME, else $HOME/.local/share: the base that the desktop's shared
// folders (the trash) stand in. Not created.
std::string GetDataHome();

// A private folder (mode 0700) for temporary files: $XDG_RUNTIME_DIR/Quillbox
// when that variable names a folder, else <system temp>/Quillbox-<uid>.
// Created when missing. Throws std::runtime_error when it cannot be made or
// when an existing one belongs to someone else or is open to others.
std::string GetPrivateTempFolder();

// Creates the folder and every missing parent with the given mode; true when
// it exists afterwards.
bool MakeFolders(const std::string& path, unsigned mode = 0700);

}  // namespace xdg

#pragma once

// The screens' components, declared for headers that only point to them or take them by reference;
// their own headers define them.

namespace podium {

class ContentImageUi;
class ContentViewerDialog;
class ContentViewerDownloadDialog;
class LoginDialog;
class NumKeyboard;
class PlaylistContentListItem;
class PlaylistContentPreviewListItem;
class PlaylistDialog;
class PlaylistListItem;
class QuizDialog;
class QuizOptionsListItem;
class SessionDialog;
class SettingsDialog;
class TagsListItem;

} // namespace podium

#pragma once

// The content records, declared for headers that only point to them or hold them by std::shared_ptr;
// their own headers define them.

namespace podium {

class ContentDataQuiz;
struct ContentFile;
class ContentItem;
class Entity;
class Playlist;
class PlaylistContentItem;
struct QuizOption;
class Tag;
class User;

} // namespace podium

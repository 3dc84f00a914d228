#pragma once

#include <memory>
#include <string>

namespace podium {

class User;

// App-wide state: the signed-in account and the content language. Main thread only; no lock.
class Globals {
public:
    // The content language code. Content texts are always read and written in this language,
    // whatever the interface language; nothing changes it.
    static inline std::string language { "ru" };
    // The signed-in account; empty until a login and after a logout. Only the login screen writes it.
    static inline std::shared_ptr<User> user;

    static void ResetForTesting()
    {
        language = "ru";
        user.reset();
    }
};

} // namespace podium

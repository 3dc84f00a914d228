/*
 * Defines the storage, accessors and resets of the event channels by including one list,
 * EventsChannels.def, repeatedly under different macros. Each group becomes a struct with one
 * member per channel, and an accessor returns the member of that group's single heap object. A
 * channel added to the list therefore gets its member, reset and accessor together. Resetting
 * works on the channels in place, so references handed out earlier stay valid.
 */
#include "foundation/Events.h"

namespace podium {

namespace {

// One group's channels, created together in declaration order, with the reset of each. The macro
// names the group's entries in EventsChannels.def.
#define PODIUM_CHANNEL_MEMBER(Name, ...) __VA_ARGS__ Name;
// Takes the same arguments as the member macro but ignores the type. The type comes last and
// variadic because a template type may contain commas, which the preprocessor would split.
#define PODIUM_CHANNEL_RESET(Name, ...) Name.ResetForTesting();

struct EventsChannels {
#define PODIUM_EVENTS_CHANNEL PODIUM_CHANNEL_MEMBER
#include "foundation/EventsChannels.def"
    void Reset()
    {
// The same macro name gets a second body here, so the list has to undefine it at the end of each
// inclusion.
#define PODIUM_EVENTS_CHANNEL PODIUM_CHANNEL_RESET
#include "foundation/EventsChannels.def"
    }
};

struct SessionChannels {
#define PODIUM_SESSION_CHANNEL PODIUM_CHANNEL_MEMBER
#include "foundation/EventsChannels.def"
    void Reset()
    {
#define PODIUM_SESSION_CHANNEL PODIUM_CHANNEL_RESET
#include "foundation/EventsChannels.def"
    }
};

struct QuizChannels {
#define PODIUM_QUIZ_CHANNEL PODIUM_CHANNEL_MEMBER
#include "foundation/EventsChannels.def"
    void Reset()
    {
#define PODIUM_QUIZ_CHANNEL PODIUM_CHANNEL_RESET
#include "foundation/EventsChannels.def"
    }
};

struct NetMessagesChannels {
#define PODIUM_NET_MESSAGES_CHANNEL PODIUM_CHANNEL_MEMBER
#include "foundation/EventsChannels.def"
    void Reset()
    {
#define PODIUM_NET_MESSAGES_CHANNEL PODIUM_CHANNEL_RESET
#include "foundation/EventsChannels.def"
    }
};

#undef PODIUM_CHANNEL_RESET
#undef PODIUM_CHANNEL_MEMBER

// A group's channels. Never destroyed: a listener may still send while other statics are being torn down.
template <typename Channels> Channels& Group()
{
    // Each Channels type has its own static pointer, and the language guarantees that its
    // initialisation runs once even if threads race to the first call.
    static Channels* channels = new Channels();
    return *channels;
}

} // namespace

// The accessors: each channel is its group's member.
#define PODIUM_CHANNEL_ACCESSOR(Scope, Channels, Name, ...)                                                  \
    __VA_ARGS__& Scope::Name()                                                                               \
    {                                                                                                        \
        return Group<Channels>().Name;                                                                       \
    }
// With all four group macros defined, a single inclusion emits every accessor; for LogIn it yields
// Events::LogIn(), returning Group<EventsChannels>().LogIn.
#define PODIUM_EVENTS_CHANNEL(Name, ...) PODIUM_CHANNEL_ACCESSOR(Events, EventsChannels, Name, __VA_ARGS__)
#define PODIUM_SESSION_CHANNEL(Name, ...)                                                                    \
    PODIUM_CHANNEL_ACCESSOR(Events::Session, SessionChannels, Name, __VA_ARGS__)
#define PODIUM_QUIZ_CHANNEL(Name, ...) PODIUM_CHANNEL_ACCESSOR(Events::Quiz, QuizChannels, Name, __VA_ARGS__)
#define PODIUM_NET_MESSAGES_CHANNEL(Name, ...)                                                               \
    PODIUM_CHANNEL_ACCESSOR(Events::NetMessages, NetMessagesChannels, Name, __VA_ARGS__)
#include "foundation/EventsChannels.def"
#undef PODIUM_CHANNEL_ACCESSOR

void Events::Session::ResetForTesting()
{
    Group<SessionChannels>().Reset();
}

void Events::Quiz::ResetForTesting()
{
    Group<QuizChannels>().Reset();
}

void Events::NetMessages::ResetForTesting()
{
    Group<NetMessagesChannels>().Reset();
}

void Events::ResetForTesting()
{
    // EventsChannels holds just the outer group's channels, so the nested groups need their own
    // calls. A group not used before is created by this.
    Group<EventsChannels>().Reset();
    Session::ResetForTesting();
    Quiz::ResetForTesting();
    NetMessages::ResetForTesting();
}

} // namespace podium

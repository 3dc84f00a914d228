"""Signs in through the real window: the phone number typed on the keypad, the call confirmed by the
demo server a few seconds later, then signs out."""

import sys

import podium_e2e

PHONE = "9001234567"


def sign_in_by_call(session, phone=PHONE):
    session.wait_control("PhoneField", kind="surface")
    session.screenshot("login-phone")
    session.click("PhoneField", kind="surface")
    session.wait_control("NUM_KEY_1")
    for count, digit in enumerate(phone, start=1):
        session.click("NUM_KEY_" + digit)
        session.wait_for(lambda: session.text_at("PhoneField/TextPhone") == phone[:count],
                         "%d digits in the number field" % count)
    # An 11th digit is refused.
    session.click("NUM_KEY_5")
    session.wait_for(lambda: session.find("LOGIN_NEXT", interactable=True), "Next to become interactable")
    if session.text_at("PhoneField/TextPhone") != phone:
        raise podium_e2e.Failure("the keypad took an 11th digit")
    session.screenshot("login-keypad")
    session.click("CLOSE_NUM_KEYBOARD")
    session.click("LOGIN_NEXT")
    session.wait_control("LOGIN_CALL", timeout=30)
    session.wait_for(lambda: session.text_at("AwaitingCall/TextPhoneTip") == "+7" + phone, "the number on the call panel")
    if not session.text_at("TextPhoneToCall"):
        raise podium_e2e.Failure("the call panel shows no number to call")
    session.screenshot("login-awaiting-call")
    session.click("LOGIN_CALL")

    # The demo server counts the call as made a few seconds after the request; each return to the app
    # asks again until it has.
    def signed_in():
        if session.find("LOGOUT", hit=True, interactable=True):
            return True
        session.leave_and_return()
        return False

    session.wait_for(signed_in, "the call to be confirmed and the sign-in", timeout=60, step=1.0)
    session.wait_for(lambda: session.has_text("(7-" + phone + ")"), "the signed-in account in the header")


def sign_out(session):
    session.click("LOGOUT")
    session.wait_control("PhoneField", kind="surface")
    session.wait_for(lambda: session.text_at("PhoneField/TextPhone") in (None, ""), "an empty number field")


def scenario(session):
    sign_in_by_call(session)
    session.screenshot("signed-in")
    sign_out(session)
    session.screenshot("signed-out")


if __name__ == "__main__":
    sys.exit(podium_e2e.run(scenario))

// Java's answer of an alert, delivered on the renderer thread.

#include "pf/AlertBox.h"
#include "pf/AlertBoxListener.h"
#include "pf/Report.h"
#include <cstdint>
#include <jni.h>

extern "C" JNIEXPORT void JNICALL Java_com_pelmo_vumi_ShowAlertResultRunnable_showAlertResultCallback(
    JNIEnv*, jclass, jlong alertBox, jlong listener, jint type, jint button)
{
    if (listener == 0)
        return;
    // No C++ exception may cross into Java.
    pf::Report::guarded("AlertBox", "unknown exception in listener", [&]
    {
        pf::AlertBoxListener* target =
            reinterpret_cast<pf::AlertBoxListener*>(static_cast<std::intptr_t>(listener));
        pf::AlertBox* alert = reinterpret_cast<pf::AlertBox*>(static_cast<std::intptr_t>(alertBox));
        target->onAlertResult(alert, pf::AlertBox::resultOf(type, button));
    });
}

// Java's answer of an alert, delivered on the renderer thread.

#include "pf/AlertBox.h"
#include "pf/AlertBoxListener.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"
#include <cstdint>
#include <exception>
#include <jni.h>

extern "C" JNIEXPORT void JNICALL Java_com_pelmo_vumi_ShowAlertResultRunnable_showAlertResultCallback(
    JNIEnv*, jclass, jlong alertBox, jlong listener, jint type, jint button)
{
    if (listener == 0)
        return;
    // No C++ exception may cross into Java.
    try
    {
        pf::AlertBoxListener* target =
            reinterpret_cast<pf::AlertBoxListener*>(static_cast<std::intptr_t>(listener));
        pf::AlertBox* alert = reinterpret_cast<pf::AlertBox*>(static_cast<std::intptr_t>(alertBox));
        target->onAlertResult(alert, pf::AlertBox::resultOf(type, button));
    }
    catch (const lang::Throwable& error)
    {
        lang::Debug::printf("AlertBox: %s\n", error.getMessage().format().c_str());
    }
    catch (const std::exception& error)
    {
        lang::Debug::printf("AlertBox: %s\n", error.what());
    }
    catch (...)
    {
        lang::Debug::printf("AlertBox: unknown exception in listener\n");
    }
}

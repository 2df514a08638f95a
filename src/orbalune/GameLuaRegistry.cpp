// The native functions the host publishes in its table for the scripts,
// with their kind: typed ones get their arguments converted strictly by
// the declared types, raw ones read their own (GameLuaScript.cpp).
#include "orbalune/GameLua.h"

namespace orbalune
{

// Binds names that scripts call to member functions of this one GameLua object, so calls from a
// script act on the same bodies, layers and device as the C++ side. The string is the script's
// half of the contract and the member pointer the C++ half; several pairs differ, so renaming a
// method must leave its string as it is. Members that take the lua::LuaState itself go through
// registerLuaMethod and return how many results they pushed, while the others have plain C++
// parameters. A changed parameter list therefore changes what scripts must pass. One entry is a
// plain value instead of a function.
void GameLua::registerScriptFunctions()
{
    registerMethod("requestExit", this, &GameLua::requestExit);
    registerMethod("print", this, &GameLua::print);
    registerMethod("initLocales", this, &GameLua::initLocales);
    registerMethod("printGlobals", this, &GameLua::printGlobals);
    registerMethod("enableSmoothZooming", this, &GameLua::enableSmoothZooming);
    // Scripts call createBox, while the bound member is createBoxLua. The circle and polygon
    // entries below follow the same pattern, so a search for the script name alone does not lead
    // to the method.
    registerMethod("createBox", this, &GameLua::createBoxLua);
    registerMethod("createCircle", this, &GameLua::createCircleLua);
    registerMethod("createPolygon", this, &GameLua::createPolygonLua);
    registerMethod("clearVertices", this, &GameLua::clearVertices);
    registerMethod("addVertex", this, &GameLua::addVertex);
    registerMethod("applyImpulse", this, &GameLua::applyImpulse);
    registerMethod("applyForce", this, &GameLua::applyForce);
    registerMethod("setPosition", this, &GameLua::setPosition);
    registerMethod("setRotation", this, &GameLua::setRotation);
    registerMethod("setVelocity", this, &GameLua::setVelocity);
    registerMethod("setAngularVelocity", this, &GameLua::setAngularVelocity);
    registerMethod("setPhysicsSimulationScale", this, &GameLua::setPhysicsSimulationScale);
    registerMethod("setPhysicsEnabled", this, &GameLua::setPhysicsEnabled);
    registerMethod("isPhysicsEnabled", this, &GameLua::isPhysicsEnabled);
    registerMethod("setTopLeft", this, &GameLua::setTopLeft);
    registerMethod("setMaxWorldScale", this, &GameLua::setMaxWorldScale);
    registerMethod("removeObject", this, &GameLua::removeObject);
    registerMethod("setEditing", this, &GameLua::setEditing);
    registerMethod("setWorldScale", this, &GameLua::setWorldScale);
    registerMethod("setSprite", this, &GameLua::setSprite);
    registerMethod("setMaterial", this, &GameLua::setMaterial);
    registerMethod("setTexture", this, &GameLua::setTexture);
    registerMethod("setSleeping", this, &GameLua::setSleeping);
    registerMethod("setObjectParameter", this, &GameLua::setObjectParameter);
    registerMethod("setLevelLimits", this, &GameLua::setLevelLimits);
    registerMethod("setWorldGravity", this, &GameLua::setWorldGravity);
    registerMethod("getAngle", this, &GameLua::getAngle);
    // Raw because it gives back two results, x and then y. For a body name that is not found both
    // are 0, which a script cannot tell from a real point at the origin.
    registerLuaMethod("getWorldPoint", this, &GameLua::getWorldPoint);
    registerLuaMethod("getLocalPoint", this, &GameLua::getLocalPoint);
    registerMethod("setMaxTranslation", this, &GameLua::setMaxTranslation);
    // Raw because the description table is the last argument, wherever that falls: with five
    // arguments it is the 5th. When the description calls for world points, arguments 6 to 9 are
    // read as numbers as well, so the table then comes after them.
    registerLuaMethod("createJoint", this, &GameLua::createJointLua);
    // Takes its table from the top of the stack too, so arguments passed before the table are
    // ignored.
    registerLuaMethod("setJointParameters", this, &GameLua::setJointParameters);
    registerMethod("checkJointLimits", this, &GameLua::checkJointLimits);
    // Typed although its member ends in Lua like createJointLua; the suffix does not tell which
    // kind of registration a method needs, its parameter list does.
    registerMethod("destroyJoint", this, &GameLua::destroyJointLua);
    // The order is file name, target table, key. It is raw so that it can take the script's own
    // table as the target.
    registerLuaMethod("loadLuaFileToObject", this, &GameLua::loadLuaFileToObject);
    registerMethod("saveLuaFile", this, &GameLua::saveLuaFile);
    registerMethod("createDirectory", this, &GameLua::createDirectory);
    registerMethod("checkDirectory", this, &GameLua::checkDirectory);
    registerMethod("checkForLuaFile", this, &GameLua::checkForLuaFile);
    registerMethod("loadLevel", this, &GameLua::loadLevel);
    registerMethod("loadLevelFile", this, &GameLua::loadLevelFile);
    registerMethod("loadLevelEditor", this, &GameLua::loadLevelEditor);
    registerLuaMethod("getLoadStatus", this, &GameLua::getLoadStatus);
    registerMethod("saveLevel", this, &GameLua::saveLevel);
    registerMethod("setBGColor", this, &GameLua::setBGColor);
    registerMethod("drawRect", this, &GameLua::drawRect);
    registerMethod("drawRectLines", this, &GameLua::drawRectLines);
    registerMethod("drawTexturedRect", this, &GameLua::drawTexturedRect);
    // Raw because the number of arguments matters, which a fixed parameter list could not express.
    // With three numbers, the logic receives a count of 3 and an array whose last four values are
    // 0.
    registerLuaMethod("setRenderState", this, &GameLua::setRenderState);
    // The published name carries the suffix Native and the member does not. The particle and
    // background entries below differ in the same way, whereas drawForegroundNative has the suffix
    // on both sides.
    registerMethod("drawGameNative", this, &GameLua::drawGame);
    registerMethod("drawLine2D", this, &GameLua::drawLine2D);
    registerMethod("clipText", this, &GameLua::clipText);
    registerMethod("startNewTrajectory", this, &GameLua::startNewTrajectory);
    registerMethod("addToTrajectory", this, &GameLua::addToTrajectory);
    registerMethod("addPuffToTrajectory", this, &GameLua::addPuffToTrajectory);
    registerMethod("drawParticlesNative", this, &GameLua::drawParticles);
    registerMethod("clearParticlesNative", this, &GameLua::clearParticles);
    registerMethod("drawForegroundNative", this, &GameLua::drawForegroundNative);
    // Create, remove and modify take the layer number as their last argument and raise a script
    // error if the theme has no such layer. updateThemeSprite takes only a time step and moves the
    // drifting sprites of the background layers.
    registerMethod("createThemeSprite", this, &GameLua::createThemeSprite);
    registerMethod("removeThemeSprite", this, &GameLua::removeThemeSprite);
    registerMethod("modifyThemeSprite", this, &GameLua::modifyThemeSprite);
    registerMethod("updateThemeSprite", this, &GameLua::updateThemeSprite);
    // Draws the whole background in one call, whereas drawLayer draws one layer by its number, and
    // draws the ground first if that number belongs to the foreground.
    registerMethod("drawBackgroundNative", this, &GameLua::drawBackground);
    registerMethod("drawLayer", this, &GameLua::drawLayer);
    // Must run before calls that name a layer, because it builds the lists those numbers index.
    // Calling it again drops the sprites created on the old layers, so scripts have to create them
    // anew.
    registerMethod("setTheme", this, &GameLua::setTheme);
    registerMethod("captureMouse", this, &GameLua::captureMouse);
    registerMethod("isMouseCaptured", this, &GameLua::isMouseCaptured);
    registerMethod("setFullScreenMode", this, &GameLua::setFullScreenMode);
    registerMethod("setResolution", this, &GameLua::setResolution);
    registerMethod("isInFullScreenMode", this, &GameLua::isInFullScreenMode);
    registerMethod("setIsMultitouchMouseWheelSimulationEnabled", this, &GameLua::setIsMultitouchMouseWheelSimulationEnabled);
    registerMethod("doesMouseClickSetsTouchCount", this, &GameLua::doesMouseClickSetsTouchCount);
    registerMethod("getDeviceID", this, &GameLua::getDeviceID);
    registerMethod("requestLatestVersionNumber", this, &GameLua::requestLatestVersionNumber);
    registerMethod("checkForUpdates", this, &GameLua::checkForUpdates);
    registerMethod("callVersionUpdater", this, &GameLua::callVersionUpdater);
    // Here the suffix Lua is part of the published name as well, so scripts must write it.
    registerMethod("goToTaskSwitcherLua", this, &GameLua::goToTaskSwitcherLua);
    registerMethod("setGameOn", this, &GameLua::setGameOn);
    registerMethod("postHighscore", this, &GameLua::postHighscore);
    registerMethod("unlockAchievement", this, &GameLua::unlockAchievement);
    registerMethod("showAlertBox", this, &GameLua::showAlertBox);
    registerMethod("initGameCenter", this, &GameLua::initGameCenter);
    registerMethod("getLeaderboardScoresForPlayers", this, &GameLua::getLeaderboardScoresForPlayers);
    registerMethod("getLeaderboardScoresForRange", this, &GameLua::getLeaderboardScoresForRange);
    registerMethod("showLeaderboards", this, &GameLua::showLeaderboards);
    registerMethod("showAchievements", this, &GameLua::showAchievements);
    registerMethod("showAdvertisement", this, &GameLua::showAdvertisement);
    registerMethod("hideAdvertisement", this, &GameLua::hideAdvertisement);
    registerMethod("showVideoAdvertisement", this, &GameLua::showVideoAdvertisement);
    registerMethod("requestVideoAd", this, &GameLua::requestVideoAd);
    registerMethod("requestAndShowVideo", this, &GameLua::requestAndShowVideo);
    registerMethod("requestAd", this, &GameLua::requestAd);
    registerMethod("enableiAds", this, &GameLua::enableiAds);
    registerMethod("disableiAds", this, &GameLua::disableiAds);
    registerMethod("requestInterstitial", this, &GameLua::requestInterstitial);
    registerMethod("showInterstitial", this, &GameLua::showInterstitial);
    // A value among the functions: scripts read iapEnabled as a boolean field, and registration
    // sets it to false.
    setBoolean("iapEnabled", false);
    registerMethod("addNotificationAfter", this, &GameLua::addNotificationAfter);
    registerMethod("removeNotification", this, &GameLua::removeNotification);
    registerMethod("removeAllNotifications", this, &GameLua::removeAllNotifications);
    registerMethod("setNotificationCallback", this, &GameLua::setNotificationCallback);
    registerMethod("logFlurryEvent", this, &GameLua::logFlurryEvent);
    registerMethod("logFlurryEventWithParam", this, &GameLua::logFlurryEventWithParam);
    registerMethod("logFlurryEventWithParams", this, &GameLua::logFlurryEventWithParams);
    registerMethod("playVideo", this, &GameLua::playVideo);
}

} // orbalune

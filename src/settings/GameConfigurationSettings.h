// One row per setting of GameConfiguration, in declaration order. No include guard: the
// class includes this table twice, once to declare the fields and their accessors, once to
// build GameConfiguration::Settings(), from which loading, the remote keys and
// SetRemoteConfigValues are driven.
//
// TW_SETTING(type, field, Accessor, construction default, remote, description)
//   remote: TW_REMOTE(n, "key", reading) when the remote values replace the field (n is its
//   place in the remote read order, which is also SetRemoteConfigValues' parameter order),
//   or TW_LOCAL when they never do.

TW_SETTING(bool, shopEnabled, ShopEnabled, true, TW_REMOTE(24, "shopEnabled", Boolean),
           "the shop may unlock on its own once the player holds 50 coins")
TW_SETTING(bool, videoAdsEnabled, VideoAdsEnabled, true, TW_REMOTE(23, "videoAdsEnabled", Boolean),
           "master switch of interstitials and videos; reported as adsEnabled")
TW_SETTING(float, videoAd_minDelaySecs, VideoAd_minDelaySecs, 15.0f,
           TW_REMOTE(22, "videoAd_MinDelaySecs", Double),
           "seconds that must have passed since the last video ad before the next")
TW_SETTING(int, levelCompexity_default, LevelCompexity_default, 30,
           TW_REMOTE(20, "lvlCmplx_default", Integer),
           "the first complexity estimate, and the floor after a long absence")
TW_SETTING(std::string, stuffToBuyPriceList, StuffToBuyPriceList,
           "50,150,500,1000,2000,4000,10000,20000,50000,100000",
           TW_REMOTE(21, "stuffToBuyPriceList", Text),
           "coin prices of the successive shop items, comma-separated")
TW_SETTING(int, levelCompexity_tries1, LevelCompexity_tries1, 1,
           TW_REMOTE(10, "lvlCmplx_tries1", Integer),
           "difficulty rule 1: a level passed on exactly this try")
TW_SETTING(int, levelCompexity_delta1, LevelCompexity_delta1, 10,
           TW_REMOTE(11, "lvlCmplx_delta1", Integer), "complexity change under rule 1")
TW_SETTING(int, levelCompexity_tries2, LevelCompexity_tries2, 2,
           TW_REMOTE(12, "lvlCmplx_tries2", Integer),
           "difficulty rule 2: a level passed on exactly this try")
TW_SETTING(int, levelCompexity_delta2, LevelCompexity_delta2, 2,
           TW_REMOTE(13, "lvlCmplx_delta2", Integer), "complexity change under rule 2")
TW_SETTING(int, levelCompexity_tries3, LevelCompexity_tries3, 3,
           TW_REMOTE(14, "lvlCmplx_tries3", Integer),
           "difficulty rule 3: a level passed on exactly this try")
TW_SETTING(int, levelCompexity_delta3, LevelCompexity_delta3, -10,
           TW_REMOTE(15, "lvlCmplx_delta3", Integer), "complexity change under rule 3")
TW_SETTING(int, levelCompexity_tries4, LevelCompexity_tries4, 4,
           TW_REMOTE(16, "lvlCmplx_tries4", Integer),
           "difficulty rule 4: a level passed on this try or any later one")
TW_SETTING(int, levelCompexity_delta4, LevelCompexity_delta4, -20,
           TW_REMOTE(17, "lvlCmplx_delta4", Integer), "complexity change under rule 4")
TW_SETTING(int, levelCompexity_lastSessionDelayMins, LevelCompexity_lastSessionDelayMins, 15,
           TW_REMOTE(18, "lvlCmplx_lastSessionDelayMins", Integer),
           "minutes away (strictly more) after which the first level is easier")
TW_SETTING(int, levelCompexity_lastSessionAfterDelayDelta,
           LevelCompexity_lastSessionAfterDelayDelta, -30,
           TW_REMOTE(19, "lvlCmplx_lastSessionAfterDelayDelta", Integer),
           "complexity change of the first level after such an absence")
TW_SETTING(bool, ratingEventEnabled, RatingEventEnabled, false,
           TW_REMOTE(8, "ratingEventEnabled", Boolean),
           "the daily ladder may be offered and settled")
TW_SETTING(int, ratingEventMinLevel, RatingEventMinLevel, 5,
           TW_REMOTE(9, "ratingEventMinLevel", Integer),
           "levels passed today beyond which the ladder's entry shows")
TW_SETTING(int, minBotTargetRating, MinBotTargetRating, 25,
           TW_REMOTE(7, "minBotTargetRating", Integer),
           "lower bound of the base target the rivals' ratings are drawn from")
TW_SETTING(bool, isFirstPlayVideoAdEnabled, IsFirstPlayVideoAdEnabled, true,
           TW_REMOTE(3, "firstPlayVideoEnabled", Boolean), "carried; nothing reads it")
TW_SETTING(std::string, firstPlayVideoAdPlacementId, FirstPlayVideoAdPlacementId,
           "FirstPlay30sVideo", TW_LOCAL, "placement of the first-play video; nothing reads it")
TW_SETTING(std::string, longLevelVideoAdPlacementId, LongLevelVideoAdPlacementId, "Level30sVideo",
           TW_LOCAL, "placement of the long level video; nothing reads it")
TW_SETTING(std::string, shortLevelVideoAdPlacementId, ShortLevelVideoAdPlacementId, "Level5sVideo",
           TW_LOCAL, "placement of the short level video; nothing reads it")
TW_SETTING(float, sessionResetDelayMins, SessionResetDelayMins, 5.0f,
           TW_REMOTE(4, "sessionResetDelayMins", Double), "carried; nothing reads it")
TW_SETTING(int, videoAdCyclePeriod, VideoAdCyclePeriod, 3,
           TW_REMOTE(5, "videoAdCyclePeriod", Integer),
           "levels played since the last ad before the next interstitial")
TW_SETTING(int, rewardedVideoCyclePeriod, RewardedVideoCyclePeriod, 5,
           TW_REMOTE(6, "rewardedVideoCyclePeriod", Integer),
           "short video ads after which a long one is shown")
TW_SETTING(std::string, playStoreID, PlayStoreID, "com.quillfern.tumblewick", TW_LOCAL,
           "the game's id on the Android store, for the rating page")
TW_SETTING(std::string, appStoreID, AppStoreID, "1543827096", TW_LOCAL,
           "the game's id on the iOS store; nothing reads it")
TW_SETTING(double, estimatedCPV, EstimatedCPV, 0.004, TW_REMOTE(2, "estimatedCPV", Double),
           "estimated revenue per ad view; nothing reads it")
TW_SETTING(std::string, configVersion, ConfigVersion, "0", TW_REMOTE(1, "configVersion", Text),
           "label of the configuration in force, reported with every event")

// Command numbers of the binary site protocol. Requests go to the site, replies and notices come
// from it; a few numbers serve both directions.
#pragma once

enum SiteCommand : int
{
    // Session, login and live stream
    SITE_CMD_LIVE_START = 100,      // to site: camera mask; from a peer: start request
    SITE_CMD_LIVE_STOP = 101,       // to site: text "Version" = "1.0" without its NUL
    SITE_CMD_LIVE_FRAME = 103,      // from site: one live frame
    SITE_CMD_PICTURE_REQUEST = 105, // to site: camera (int32), answered by 107
    SITE_CMD_PICTURE_NONE = 106,    // from a responder: no picture
    SITE_CMD_PICTURE = 107,         // from site: the picture asked for with 105
    SITE_CMD_LOGIN = 200,           // to site: "Version", "SiteCode", "Passwd"
    SITE_CMD_LOGIN_OK = 201,        // from site: login result keys, site id, time zone
    SITE_CMD_LOGIN_REFUSED_1 = 206, // from site: refusals that end the login wait
    SITE_CMD_LOGIN_REFUSED_2 = 207,
    SITE_CMD_LOGIN_REFUSED_3 = 208,

    // Index and search
    SITE_CMD_INDEX_ABORT = 304,
    SITE_CMD_INDEX_305 = 305,
    SITE_CMD_INDEX_306 = 306,
    SITE_CMD_INDEX_307 = 307,
    SITE_CMD_INDEX_308 = 308,
    SITE_CMD_INDEX_309 = 309,
    SITE_CMD_INDEX_310 = 310,
    SITE_CMD_INDEX_311 = 311,
    SITE_CMD_INDEX_312 = 312,
    SITE_CMD_INDEX_313 = 313,
    SITE_CMD_INDEX_314 = 314,
    SITE_CMD_SMART_SEARCH = 655,
    SITE_CMD_SMART_SEARCH_REPLY = 656,

    // Files and setup records
    SITE_CMD_FILE_GET = 400,  // file name with NUL, ordinary size class
    SITE_CMD_FILE_DATA = 401, // the file, offered to the setup-record capture
    SITE_CMD_FILE_FAILED = 402,
    SITE_CMD_FILE_PUT_1000 = 403, // text "Version", "FN" and the contents
    SITE_CMD_FILE_PUT_OK = 404,
    SITE_CMD_FILE_GET_2000 = 405,
    SITE_CMD_FILE_PUT = 406,
    SITE_CMD_FILE_GET_3000 = 407,
    SITE_CMD_FILE_DATA_NO_CAPTURE = 408,
    SITE_CMD_SETUP_APPLY = 820,
    SITE_CMD_SETUP_GET = 833,
    SITE_CMD_SETUP_DATA = 834,
    SITE_CMD_SETUP_PUT = 835,
    SITE_CMD_SETUP_PUT_OK = 836,
    SITE_CMD_SETUP_PUT_FAILED = 837,

    // PTZ, relays and sensors
    SITE_CMD_PTZ = 600,
    SITE_CMD_RELAY_QUERY = 602,
    SITE_CMD_RELAY_STATUS = 603,
    SITE_CMD_PTZ_AUX_QUERY = 604,
    SITE_CMD_PTZ_AUX_STATUS = 605,
    SITE_CMD_RELAY_SET = 606,
    SITE_CMD_SENSOR_ALARM = 608,
    SITE_CMD_RELAY_STATUS_2 = 609,
    SITE_CMD_PTZ_SPEC_GET = 610,
    SITE_CMD_PTZ_SPEC_DATA = 611,
    SITE_CMD_PTZ_SPEED_GET = 612,
    SITE_CMD_PTZ_SPEED_DATA = 613,
    SITE_CMD_PTZ_SPEED1_UP = 614,
    SITE_CMD_PTZ_SPEED1_DOWN = 615,
    SITE_CMD_PTZ_SPEED2_UP = 616,
    SITE_CMD_PTZ_SPEED2_DOWN = 617,
    SITE_CMD_PTZ_AUX2 = 618,
    SITE_CMD_PTZ_32 = 657,
    SITE_CMD_PTZ_PANEL_OPEN = 850,
    SITE_CMD_PTZ_PANEL_CLOSE = 851,

    // Other services
    SITE_CMD_RESTART = 500,
    SITE_CMD_SCREEN_DIVISION = 650,
    SITE_CMD_RESULT_REQUEST = 651,
    SITE_CMD_RESULT_DATA = 652,
    SITE_CMD_NET_BACKUP = 653,
    SITE_CMD_RESULT_VALUE = 654,
    SITE_CMD_NET_BACKUP_EX = 670,
    SITE_CMD_CLOCK_GET = 791,
    SITE_CMD_CLOCK_DATA = 792,
    SITE_CMD_CLOCK_SET = 793,
    SITE_CMD_CLOCK_SET_OK = 794,
    SITE_CMD_CLOCK_SET_FAILED = 795,
    SITE_CMD_PORT_CHANGED = 810,
    SITE_CMD_CAPABILITY_GET = 830,
    SITE_CMD_CAPABILITY_DATA = 831,
    SITE_CMD_TEXT_REQUEST = 838,
    SITE_CMD_TEXT_REPLY = 839,
    SITE_CMD_BLOCK_REQUEST = 840,
    SITE_CMD_BLOCK_REPLY = 841,
    SITE_CMD_LOG_QUERY = 842,
    SITE_CMD_LOG_DATA = 843,
    SITE_CMD_LOG_WRITE = 844,
    SITE_CMD_LOG_WRITE_ACK = 845,
    SITE_CMD_BACKUP_SIZE_GET = 852,
    SITE_CMD_BACKUP_SIZE = 853,
};

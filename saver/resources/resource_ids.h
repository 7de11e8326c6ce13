#ifndef KIV_RESOURCE_IDS_H
#define KIV_RESOURCE_IDS_H
/* Identifiers shared by the resource script and the program. Plain defines:
   the resource compiler reads this file too. */

#define IDI_KIVMANDELBROT 1

#define IDS_CLASS_REGISTRATION_FAILED 11
#define IDS_WINDOW_CREATION_FAILED 12
#define IDS_VERSION 99

#define KIV_MENU_NAME "KIVMANDELBROT"

/* Commands of the menu, the keys and internal posts. */
#define IDM_SAVE 999
#define IDM_SETTINGS 997
#define IDM_ABOUT 996
#define IDM_NEW_PALETTE 3000
#define IDM_EXIT 40003
#define IDM_WEB_PAGE 40005
#define IDM_NEW 40006
#define IDM_FULL_SCREEN 40007
#define IDM_NEXT_IMAGE 40008
#define IDM_SLIDESHOW 40009
#define IDM_UNDO 40010
#define IDM_ANIMATE_PALETTE 40011

#endif

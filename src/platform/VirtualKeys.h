// Windows virtual-key codes: the key numbers of the form's key events, the keyboard assignment of
// the input device, the settings, the replays and the tools' input files. They keep Windows' values,
// so a stored binding or an input file reads the same everywhere.
#pragma once

enum TVirtualKey : int {
    vkBack = 0x08, vkTab = 0x09, vkClear = 0x0C, vkEnter = 0x0D, vkShift = 0x10, vkCtrl = 0x11,
    vkAlt = 0x12, vkPause = 0x13, vkCapital = 0x14, vkEsc = 0x1B, vkSpace = 0x20, vkPrior = 0x21,
    vkNext = 0x22, vkEnd = 0x23, vkHome = 0x24, vkLeft = 0x25, vkUp = 0x26, vkRight = 0x27,
    vkDown = 0x28, vkSnapshot = 0x2C, vkInsert = 0x2D, vkDelete = 0x2E,
    // Digits and letters are their ASCII codes.
    vk0 = '0', vk1 = '1', vk2 = '2', vk3 = '3', vk4 = '4', vk5 = '5', vk6 = '6', vk7 = '7', vk8 = '8',
    vk9 = '9',
    vkA = 'A', vkB = 'B', vkC = 'C', vkD = 'D', vkE = 'E', vkF = 'F', vkG = 'G', vkH = 'H', vkI = 'I',
    vkJ = 'J', vkK = 'K', vkL = 'L', vkM = 'M', vkN = 'N', vkO = 'O', vkP = 'P', vkQ = 'Q', vkR = 'R',
    vkS = 'S', vkT = 'T', vkU = 'U', vkV = 'V', vkW = 'W', vkX = 'X', vkY = 'Y', vkZ = 'Z',
    vkLWin = 0x5B, vkRWin = 0x5C, vkApps = 0x5D,
    vkNumpad0 = 0x60, vkNumpad1, vkNumpad2, vkNumpad3, vkNumpad4, vkNumpad5, vkNumpad6, vkNumpad7,
    vkNumpad8, vkNumpad9, vkMultiply = 0x6A, vkAdd = 0x6B, vkSubtract = 0x6D, vkDecimal = 0x6E,
    vkDivide = 0x6F,
    vkF1 = 0x70, vkF2, vkF3, vkF4, vkF5, vkF6, vkF7, vkF8, vkF9, vkF10, vkF11, vkF12, vkF13 = 0x7C,
    vkNumLock = 0x90, vkScroll = 0x91,
    vkOem1 = 0xBA, vkOemPlus = 0xBB, vkOemComma = 0xBC, vkOemMinus = 0xBD, vkOemPeriod = 0xBE,
    vkOem2 = 0xBF, vkOem3 = 0xC0, vkOem4 = 0xDB, vkOem5 = 0xDC, vkOem6 = 0xDD, vkOem7 = 0xDE,
    vkOem102 = 0xE2,
};

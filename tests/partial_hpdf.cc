// A stand-in for libharu that lacks one function the PDFs need
// (HPDF_Page_ShowTextNextLine): every one looked up before it is here, as
// an empty function, so that loading it gets that far and no further.

#define QUADSHEETS_STAND_IN(name) \
  extern "C" void name() {}

QUADSHEETS_STAND_IN(HPDF_NewEx)
QUADSHEETS_STAND_IN(HPDF_Free)
QUADSHEETS_STAND_IN(HPDF_SetInfoAttr)
QUADSHEETS_STAND_IN(HPDF_GetFont)
QUADSHEETS_STAND_IN(HPDF_AddPage)
QUADSHEETS_STAND_IN(HPDF_Page_SetWidth)
QUADSHEETS_STAND_IN(HPDF_Page_SetHeight)
QUADSHEETS_STAND_IN(HPDF_Page_BeginText)
QUADSHEETS_STAND_IN(HPDF_Page_SetFontAndSize)
QUADSHEETS_STAND_IN(HPDF_Page_SetTextLeading)
QUADSHEETS_STAND_IN(HPDF_Page_MoveTextPos)
QUADSHEETS_STAND_IN(HPDF_Page_ShowText)

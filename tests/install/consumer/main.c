/* A host in miniature: links the installed library through its C header. */
#include <corvane.h>
#include <stdio.h>

int main(void) {
  CRV_CreateImage(0, 64, 32, 16, 0);
  if (CRV_CreateLayer(1, 64, 32) != 1) return 1;
  CRV_SetLayer(1);
  if (CRV_GetLayerNum() != 1 || CRV_IsLayerTransparent(1) != 0) return 2;
  if (CRV_GetVersion() != CORVANE_VERSION_MAJOR * 10000 + CORVANE_VERSION_MINOR * 100 +
                              CORVANE_VERSION_PATCH)
    return 3;
  CRV_DeleteImage();
  printf("corvane %d linked\n", (int)CRV_GetVersion());
  return 0;
}

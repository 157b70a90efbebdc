/* The FreeType modules the web build links: the game draws one TrueType font (DejaVu Sans,
 * subset and unhinted, so the autofitter hints it), in grey levels. The other font formats and
 * renderers would only add to the download. */
FT_USE_MODULE(FT_Module_Class, autofit_module_class)
FT_USE_MODULE(FT_Driver_ClassRec, tt_driver_class)
FT_USE_MODULE(FT_Module_Class, psnames_module_class)
FT_USE_MODULE(FT_Module_Class, sfnt_module_class)
FT_USE_MODULE(FT_Renderer_Class, ft_smooth_renderer_class)

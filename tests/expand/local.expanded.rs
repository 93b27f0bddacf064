use std::rc::Rc;
pub trait Local {
    fn base(&self) -> usize;
    #[must_use]
    #[allow(
        elided_named_lifetimes,
        clippy::async_yields_async,
        clippy::diverging_sub_expression,
        clippy::let_unit_value,
        clippy::needless_arbitrary_self_type,
        clippy::no_effect_underscore_binding,
        clippy::shadow_same,
        clippy::type_complexity,
        clippy::type_repetition_in_bounds,
        clippy::used_underscore_binding
    )]
    fn shared<'life0, 'kestrel>(
        &'life0 self,
        extra: Rc<usize>
    ) -> ::core::pin::Pin<Box<dyn ::core::future::Future<Output = usize> + 'kestrel>>
    where
        'life0: 'kestrel,
        Self: 'kestrel
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<usize> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let extra = extra;
            let __ret: usize = {
                let here = Rc::clone(&extra);
                std::future::ready(()).await;
                self.base() + *here
            };
            #[allow(unreachable_code)]
            __ret
        })
    }
    #[must_use]
    #[allow(
        elided_named_lifetimes,
        clippy::async_yields_async,
        clippy::diverging_sub_expression,
        clippy::let_unit_value,
        clippy::needless_arbitrary_self_type,
        clippy::no_effect_underscore_binding,
        clippy::shadow_same,
        clippy::type_complexity,
        clippy::type_repetition_in_bounds,
        clippy::used_underscore_binding
    )]
    fn make<'kestrel>() -> ::core::pin::Pin<
        Box<dyn ::core::future::Future<Output = Self> + 'kestrel>
    >
    where
        Self: 'kestrel,
        Self: Sized + Default,
    {
        Box::pin(async move {
            if let ::core::option::Option::Some(__ret) = ::core::option::Option::None::<Self> {
                #[allow(unreachable_code)]
                return __ret;
            }
            let __ret: Self = {
                Self::default()
            };
            #[allow(unreachable_code)]
            __ret
        })
    }
}
